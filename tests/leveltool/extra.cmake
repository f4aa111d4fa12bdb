# The level tool's own code, and the shipped levels checked by it in CI: well formed,
# playable, and each par given by its stored solution.
target_link_libraries(test_leveltool PRIVATE leveltool_lib)
add_dependencies(test_leveltool leveltool)
# The levels that exist so far; widened as the pages are built.
set(TWINKISS_CHECKED_LEVELS "1-30,31-60,61-90")
add_test(NAME levels.check
  COMMAND leveltool check ${PROJECT_SOURCE_DIR}/assets/LevelDataDoc.xml --levels ${TWINKISS_CHECKED_LEVELS}
          --solutions ${PROJECT_SOURCE_DIR}/tests/solutions)
set_tests_properties(levels.check PROPERTIES TIMEOUT 60)
