# The windowed renderer needs a display: run its test under a virtual X server when there is one.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME render_window_under_xvfb
    COMMAND ${XVFB_RUN} -a $<TARGET_FILE:test_platform_sdl> --gtest_filter=*WindowMapsTheMouse*:*FullscreenWithoutAWindowManager*)
  # libX11 and the X driver keep allocations past exit: not ours, so leak checks are off here only.
  set_tests_properties(render_window_under_xvfb PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
