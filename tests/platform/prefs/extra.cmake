# The child process of the kill test: writes through the store until killed.
add_executable(prefs_kill_writer ${CMAKE_CURRENT_LIST_DIR}/writer/KillWriter.cpp)
target_link_libraries(prefs_kill_writer PRIVATE twinkiss_lib)
target_compile_definitions(test_platform_prefs PRIVATE PREFS_KILL_WRITER="$<TARGET_FILE:prefs_kill_writer>")
add_dependencies(test_platform_prefs prefs_kill_writer)
