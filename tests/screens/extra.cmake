# The moving share picture is read back frame by frame with libwebp's demuxer.
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
target_link_libraries(test_screens PRIVATE PkgConfig::WEBPDEMUX)
