# The sound tests run the synthesizer itself on the committed sources.
target_compile_definitions(test_art PRIVATE TWINKISS_SFXGEN="$<TARGET_FILE:sfxgen>"
  TWINKISS_AUDIO_SOURCES="${PROJECT_SOURCE_DIR}/assets/Audio")
add_dependencies(test_art sfxgen)
# The music is checked by decoding it as a player does.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
target_link_libraries(test_art PRIVATE PkgConfig::VORBISFILE)
