# Installs the game the freedesktop way and packs it as a Debian package:
#   bin/twinkiss, share/twinkiss/ (everything the game reads, found from the
#   program's own folder, see FindAssets), the menu entry, the icon in the
#   hicolor theme, AppStream metadata, the manual page and the package docs.
#   cmake --install build/default --prefix ~/.local
#   cpack --config build/default/CPackConfig.cmake   -> twinkiss_<version>_amd64.deb
set(TWINKISS_APP_ID com.zentil.twinkiss)
# Package metadata are build options (-D...=VALUE when packaging); the defaults
# are the maker's site and a maintainer address that reaches nobody.
set(TWINKISS_HOMEPAGE "${TWINKISS_WEB_HOST}/twinkiss/" CACHE STRING
  "build option: the game's web page (AppStream, package)")
string(REGEX REPLACE "/+$" "" TWINKISS_HOMEPAGE_BASE "${TWINKISS_HOMEPAGE}")
set(TWINKISS_SCREENSHOT_URL "${TWINKISS_HOMEPAGE_BASE}/screenshots/level1.png" CACHE STRING
  "build option: the address of the screenshot the AppStream data shows (a PNG of level 1)")
set(TWINKISS_MAINTAINER "Twinkiss maintainers <maintainers@users.noreply.c-seed-695b4ead.example>"
  CACHE STRING "build option: maintainer of the Debian package; the default address reaches nobody")
set(TWINKISS_RELEASE_DATE 2026-12-23) # of the version in project()
set(TWINKISS_DATA ${CMAKE_INSTALL_DATADIR}/twinkiss)
set(DESKTOP_SRC ${PROJECT_SOURCE_DIR}/desktop)
set(DESKTOP_OUT ${PROJECT_BINARY_DIR}/desktop)
file(MAKE_DIRECTORY ${DESKTOP_OUT})

# ---- the program and its assets ----
install(TARGETS twinkiss RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The shipped assets, without the build's own files and the sound sources.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${TWINKISS_DATA}
  PATTERN "CMakeLists.txt" EXCLUDE
  PATTERN "*.cmake" EXCLUDE
  PATTERN "*.sfx" EXCLUDE
  PATTERN "*.tune" EXCLUDE)
get_property(TWINKISS_SOUND_FILES GLOBAL PROPERTY TWINKISS_SOUND_FILES)
install(FILES ${TWINKISS_SOUND_FILES} DESTINATION ${TWINKISS_DATA}/Audio)
get_property(TWINKISS_CATALOG_FILES GLOBAL PROPERTY TWINKISS_CATALOG_FILES)
get_property(TWINKISS_CJK_FONT_FILES GLOBAL PROPERTY TWINKISS_CJK_FONT_FILES)
if(TWINKISS_CJK_FONT_FILES)
  install(FILES ${TWINKISS_CJK_FONT_FILES} DESTINATION ${TWINKISS_DATA}/Fonts)
endif()
if(TWINKISS_CATALOG_FILES)
  install(FILES ${TWINKISS_CATALOG_FILES} DESTINATION ${TWINKISS_DATA}/Locale)
endif()
# The hint lines, made from the stored solutions (tools/CMakeLists.txt).
install(FILES ${PROJECT_BINARY_DIR}/assets/HintLines.xml DESTINATION ${TWINKISS_DATA})
# The font is the system's (fonts-dejavu-core, a package dependency): linked, not copied;
# under /usr the link is relative, as Debian wants it.
foreach(font DejaVuSans DejaVuSans-Bold)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TWINKISS_DATA}/Fonts\")
    set(target /usr/share/fonts/truetype/dejavu/${font}.ttf)
    if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")
      file(RELATIVE_PATH target \"/usr/${TWINKISS_DATA}/Fonts\" \${target})
    endif()
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CREATE_LINK \${target} \"\${dir}/${font}.ttf\" SYMBOLIC)
    message(STATUS \"Linking: \${dir}/${font}.ttf -> \${target}\")")
endforeach()

# ---- desktop integration, made at build time ----
add_executable(svgpng ${PROJECT_SOURCE_DIR}/tools/svgpng/svgpng.cpp)
target_link_libraries(svgpng PRIVATE PkgConfig::SDL2)
set(ICON_SIZES 32 48 64 128 256)
set(DESKTOP_FILES)
foreach(size ${ICON_SIZES})
  set(png ${DESKTOP_OUT}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND svgpng ${DESKTOP_SRC}/${TWINKISS_APP_ID}.svg ${size} ${png}
    DEPENDS svgpng ${DESKTOP_SRC}/${TWINKISS_APP_ID}.svg
    COMMENT "Rendering the ${size} px icon" VERBATIM)
  list(APPEND DESKTOP_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${TWINKISS_APP_ID}.png)
endforeach()
configure_file(${DESKTOP_SRC}/${TWINKISS_APP_ID}.metainfo.xml.in ${DESKTOP_OUT}/${TWINKISS_APP_ID}.metainfo.xml @ONLY)
configure_file(${DESKTOP_SRC}/copyright ${DESKTOP_OUT}/copyright @ONLY)
string(TIMESTAMP CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
# A native package (the makers pack it themselves): its changelog is changelog.gz.
file(WRITE ${DESKTOP_OUT}/changelog
  "twinkiss (${PROJECT_VERSION}) stable; urgency=medium\n\n  * Release ${PROJECT_VERSION}.\n\n -- ${TWINKISS_MAINTAINER}  ${CHANGELOG_DATE}\n")
# Manual page and changelog compressed the Debian way (-n: no name or time inside).
foreach(doc ${DESKTOP_SRC}/twinkiss.6 ${DESKTOP_OUT}/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${DESKTOP_OUT}/${name}.gz
    COMMAND sh -c "gzip -9n -c '${doc}' > '${DESKTOP_OUT}/${name}.gz'"
    DEPENDS ${doc} COMMENT "Compressing ${name}" VERBATIM)
  list(APPEND DESKTOP_FILES ${DESKTOP_OUT}/${name}.gz)
endforeach()
add_custom_target(twinkiss_desktop ALL DEPENDS ${DESKTOP_FILES})

install(FILES ${DESKTOP_SRC}/${TWINKISS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_SRC}/${TWINKISS_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${DESKTOP_OUT}/${TWINKISS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DESKTOP_OUT}/twinkiss.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${DESKTOP_OUT}/copyright ${DESKTOP_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twinkiss)
set(CPACK_PACKAGE_VENDOR Zentil)
set(CPACK_PACKAGE_CONTACT ${TWINKISS_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics puzzle: draw one line and bring the emoji together")
set(CPACK_PACKAGE_DESCRIPTION "Draw one line, start the round, and the emoji faces roll the way
their arrows point, bounce off walls and your line, and pass through force
and teleport machines. Bring the boy and the girl together, turn the dull
faces smiling and keep everyone on screen. A short line scores high.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # twinkiss_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TWINKISS_HOMEPAGE})
# Library dependencies come from dpkg-shlibdeps; the font is the one thing linked by path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
if(TWINKISS_LAZY_SDL_LIBS)
  # Opened when first used, so dpkg-shlibdeps does not see them (versions: the first
  # with every function the game calls).
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsdl2-2.0-0 (>= 2.0.18), libsdl2-image-2.0-0 (>= 2.6.0)"
    ", libsdl2-ttf-2.0-0 (>= 2.20.0), libsdl2-mixer-2.0-0 (>= 2.6.0), libvorbisfile3 (>= 1.3.2)")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
# Debian keeps games in /usr/games: the package moves the program there (its
# assets stay at ../share/twinkiss from it, so it finds them all the same).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianGamesDir.cmake)
include(CPack)
