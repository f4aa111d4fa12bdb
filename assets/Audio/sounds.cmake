# Sound effects and music are synthesized at build time from the text sources
# beside this file (format: see tools/sfxgen/sfxgen.cpp); the outputs are not committed.
# Effects stay WAV (tiny, no decoding at play); music is Ogg Vorbis to keep the package small.
add_executable(sfxgen ${PROJECT_SOURCE_DIR}/tools/sfxgen/sfxgen.cpp)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(sfxgen PRIVATE PkgConfig::VORBISENC)

file(GLOB SFX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.sfx ${CMAKE_CURRENT_LIST_DIR}/*.tune)
file(MAKE_DIRECTORY ${GEN_DIR}/Audio)
set(SFX_OUTPUTS)
foreach(source ${SFX_SOURCES})
  get_filename_component(stem ${source} NAME_WE)
  get_filename_component(kind ${source} EXT)
  if(kind STREQUAL ".tune")
    set(output ${GEN_DIR}/Audio/${stem}.ogg)
  else()
    set(output ${GEN_DIR}/Audio/${stem}.wav)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND sfxgen ${source} ${output}
    DEPENDS sfxgen ${source}
    COMMENT "Synthesizing ${output}"
    VERBATIM)
  list(APPEND SFX_OUTPUTS ${output})
endforeach()
add_custom_target(twinkiss_sounds DEPENDS ${SFX_OUTPUTS})
add_dependencies(twinkiss_assets twinkiss_sounds)
