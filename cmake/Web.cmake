# The browser build: the libraries come from scripts/web-libs.sh's prefix, built
# with emscripten, and stand in for the targets the native build gets from
# pkg-config, so src/ links the same names on both.
set(TWINKISS_WEB_PREFIX "" CACHE PATH "prefix of the libraries built for the web")
set(TWINKISS_GENERATED_DIR "" CACHE PATH "the native build's generated assets (sounds, font)")
if(NOT TWINKISS_WEB_PREFIX OR NOT TWINKISS_GENERATED_DIR)
  message(FATAL_ERROR "the web build is made by scripts/build-web.sh")
endif()
set(P ${TWINKISS_WEB_PREFIX})

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${P}/include ${P}/include/SDL2)
# Order matters for static libraries: the add-ons before SDL itself.
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${P}/lib/libSDL2_mixer.a ${P}/lib/libSDL2_ttf.a ${P}/lib/libSDL2_image.a ${P}/lib/libfreetype.a
  ${P}/lib/libSDL2.a)
add_library(PkgConfig::WEBP INTERFACE IMPORTED)
target_include_directories(PkgConfig::WEBP INTERFACE ${P}/include)
target_link_libraries(PkgConfig::WEBP INTERFACE ${P}/lib/libwebpmux.a ${P}/lib/libwebp.a)
add_library(PkgConfig::SODIUM INTERFACE IMPORTED)
target_include_directories(PkgConfig::SODIUM INTERFACE ${P}/include)
target_link_libraries(PkgConfig::SODIUM INTERFACE ${P}/lib/libsodium.a)
# No threads in the browser build: the code that would use one checks first.
add_library(Threads::Threads INTERFACE IMPORTED)

find_package(box2d REQUIRED PATHS ${P} NO_DEFAULT_PATH)
find_package(pugixml REQUIRED PATHS ${P} NO_DEFAULT_PATH)
find_package(nlohmann_json REQUIRED PATHS ${P} NO_DEFAULT_PATH)

# A bare throw aborts unless exceptions are on when compiling and linking.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
