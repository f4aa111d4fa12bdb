# Sound effects and music are synthesized at build time from the text sources
# beside this file (format: see tools/sfxgen/sfxgen.cpp); the WAVs are not committed.
add_executable(sfxgen ${PROJECT_SOURCE_DIR}/tools/sfxgen/sfxgen.cpp)

file(GLOB SFX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.sfx ${CMAKE_CURRENT_LIST_DIR}/*.tune)
file(MAKE_DIRECTORY ${GEN_DIR}/Audio)
set(SFX_OUTPUTS)
foreach(source ${SFX_SOURCES})
  get_filename_component(stem ${source} NAME_WE)
  set(output ${GEN_DIR}/Audio/${stem}.wav)
  add_custom_command(OUTPUT ${output}
    COMMAND sfxgen ${source} ${output}
    DEPENDS sfxgen ${source}
    COMMENT "Synthesizing Audio/${stem}.wav"
    VERBATIM)
  list(APPEND SFX_OUTPUTS ${output})
endforeach()
add_custom_target(twinkiss_sounds DEPENDS ${SFX_OUTPUTS})
add_dependencies(twinkiss_assets twinkiss_sounds)
