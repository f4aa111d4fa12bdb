# Every shipped level has a stored solution: the game plays it headless through
# the real drawing, round and judge, from a fresh data folder.
file(GLOB SOLUTION_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/level*.txt)
foreach(script ${SOLUTION_SCRIPTS})
  get_filename_component(level ${script} NAME_WE)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/solutions/${level})
  set(played ${CMAKE_CURRENT_BINARY_DIR}/solutions/${level}.txt)
  add_test(NAME solution.${level}
    COMMAND sh -c "rm -rf '${data}' && mkdir -p '${data}' && cat '${CMAKE_CURRENT_LIST_DIR}/accept-policy.txt' '${script}' > '${played}' && exec '$<TARGET_FILE:twinkiss>' --headless --seed 1 --data-dir '${data}' --script '${played}'")
  set_tests_properties(solution.${level} PROPERTIES TIMEOUT 120)
endforeach()
