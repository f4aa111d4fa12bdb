# Every shipped level has a stored solution: the game plays it headless through
# the real drawing, round and judge, from a fresh data folder.
file(GLOB SOLUTION_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/level*.txt)
foreach(script ${SOLUTION_SCRIPTS})
  get_filename_component(level ${script} NAME_WE)
  twinkiss_script_test(solution.${level} ${script})
endforeach()
