# The level tool's own code, and the shipped levels checked by it in CI: well formed,
# playable, and each par given by its stored solution.
target_link_libraries(test_leveltool PRIVATE leveltool_lib)
add_dependencies(test_leveltool leveltool)
# The levels checked: all of them.
set(TWINKISS_CHECKED_LEVELS "1-90")
add_test(NAME levels.check
  COMMAND leveltool check ${PROJECT_SOURCE_DIR}/assets/LevelDataDoc.xml --levels ${TWINKISS_CHECKED_LEVELS}
          --solutions ${PROJECT_SOURCE_DIR}/tests/solutions)
set_tests_properties(levels.check PROPERTIES TIMEOUT 60)
# Codes on the command line: a shipped level's code prints as its entry again, and a
# damaged code is refused with exit code 2 and one line on standard error.
add_test(NAME levels.code_cli COMMAND sh -c "code=$(\"$0\" encode \"$1\" 12) && \"$0\" decode \"$code\" | grep -q '<childsCount>' && \
  \"$0\" decode tk1.AAAAAAAA 2>err.txt; test $? -eq 2 && test $(wc -l <err.txt) -eq 1 && grep -q 'level code' err.txt"
  $<TARGET_FILE:leveltool> ${PROJECT_SOURCE_DIR}/assets/LevelDataDoc.xml)
set_tests_properties(levels.code_cli PROPERTIES TIMEOUT 30 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
