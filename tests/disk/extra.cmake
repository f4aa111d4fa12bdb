# A full and a read-only data folder, on a real (tmpfs) file system; skipped
# where mounting is not allowed.
add_test(NAME disk.faults COMMAND ${CMAKE_CURRENT_LIST_DIR}/disk-faults.sh $<TARGET_FILE:twinkiss>
  ${PROJECT_SOURCE_DIR}/tests/solutions)
set_tests_properties(disk.faults PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
