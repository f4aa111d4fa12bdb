# A shared level played from --level-code through the real game, from a fresh data folder.
add_test(NAME codes.shared_level
  COMMAND sh -c "rm -rf '${CMAKE_CURRENT_BINARY_DIR}/codes-shared' && exec '$<TARGET_FILE:twinkiss>' --headless --seed 1 --data-dir '${CMAKE_CURRENT_BINARY_DIR}/codes-shared' --level-code tk1.EAu2A5wjAAEGQjAAPKnEng --script '${CMAKE_CURRENT_LIST_DIR}/shared-level.txt'")
set_tests_properties(codes.shared_level PROPERTIES TIMEOUT 120)
# The editor end to end: made through touches, won with Test, shared, and opened and
# won from its code in a second launch.
add_test(NAME codes.make_share_play
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-share-play.sh $<TARGET_FILE:twinkiss> ${CMAKE_CURRENT_BINARY_DIR}/codes-made)
set_tests_properties(codes.make_share_play PROPERTIES TIMEOUT 120)
