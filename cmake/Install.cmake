# Installs the game the freedesktop way: the program in bin/, everything it
# reads in share/twinkiss/ (found from the program's own folder, see FindAssets).
set(TWINKISS_DATA ${CMAKE_INSTALL_DATADIR}/twinkiss)
install(TARGETS twinkiss RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The shipped assets, without the build's own files and the sound sources.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${TWINKISS_DATA}
  PATTERN "CMakeLists.txt" EXCLUDE
  PATTERN "*.cmake" EXCLUDE
  PATTERN "*.sfx" EXCLUDE
  PATTERN "*.tune" EXCLUDE)
# What the build generated: the sounds and music.
install(DIRECTORY ${PROJECT_BINARY_DIR}/assets/Audio DESTINATION ${TWINKISS_DATA}
  FILES_MATCHING PATTERN "*.wav" PATTERN "*.ogg")
# The font is the system's (fonts-dejavu-core): linked, not copied.
foreach(font DejaVuSans DejaVuSans-Bold)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TWINKISS_DATA}/Fonts\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CREATE_LINK /usr/share/fonts/truetype/dejavu/${font}.ttf \"\${dir}/${font}.ttf\" SYMBOLIC)
    message(STATUS \"Linking: \${dir}/${font}.ttf\")")
endforeach()
