#!/usr/bin/env bash
# Builds the libraries the web build links, from Debian's own source packages with
# Debian's emscripten, into a cache folder outside the clone, and prints that
# prefix. The prefix is kept between runs and rebuilt when the source versions,
# the compiler or this script change. Called by build-web.sh, which installs
# the packages first.
set -euo pipefail
CACHE="${TWINKISS_WEB_CACHE:-$HOME/.cache/twinkiss-web}"
JOBS="${TWINKISS_WEB_JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch
mkdir -p "$CACHE"

SRCPKGS=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer box2d libsodium pugixml nlohmann-json3 freetype libwebp)
versions=""
for p in "${SRCPKGS[@]}"; do
  v=$(apt-cache showsrc "$p" | awk '/^Version:/{print $2; exit}')
  [ -n "$v" ] || { echo "web-libs: no source package $p" >&2; exit 1; }
  versions+="$p=$v "
done
KEY=$( (echo "$versions"; emcc --version | head -1; cat "$0") | sha256sum | cut -c1-16)
PREFIX="$CACHE/prefix-$KEY"

build_cmake() { # name srcdir flags...
  local name=$1 src=$2 start=$SECONDS; shift 2
  emcmake cmake -S "$src" -B "$CACHE/build-$KEY/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" "$@" >"$CACHE/build-$KEY/$name.log" 2>&1 ||
    { tail -30 "$CACHE/build-$KEY/$name.log" >&2; exit 1; }
  cmake --build "$CACHE/build-$KEY/$name" -j "$JOBS" >>"$CACHE/build-$KEY/$name.log" 2>&1 &&
    cmake --install "$CACHE/build-$KEY/$name" >>"$CACHE/build-$KEY/$name.log" 2>&1 ||
    { tail -30 "$CACHE/build-$KEY/$name.log" >&2; exit 1; }
  echo >&2 "web-libs: built $name in $((SECONDS - start)) s"
}

if [ ! -f "$PREFIX/.complete" ]; then
  rm -rf "$CACHE/src-$KEY" "$CACHE/build-$KEY" "$PREFIX"
  mkdir -p "$CACHE/src-$KEY" "$CACHE/build-$KEY" "$PREFIX"
  start=$SECONDS
  (cd "$CACHE/src-$KEY" && apt-get source -qq "${SRCPKGS[@]}" >/dev/null 2>&1) ||
    { echo "web-libs: apt-get source failed" >&2; exit 1; }
  echo >&2 "web-libs: fetched the sources in $((SECONDS - start)) s"
  srcdir() { find "$CACHE/src-$KEY" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

  # SDL2_image's and SDL2_mixer's configs look for these even when they are not used.
  HOOKS="$CACHE/build-$KEY/empty-targets.cmake"
  cat >"$HOOKS" <<'EOF'
foreach(t JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${t})
    add_library(${t} INTERFACE IMPORTED)
  endif()
endforeach()
EOF

  # Configuring runs one compiler probe at a time, so the independent libraries
  # build side by side; SDL2_ttf waits for SDL2 and FreeType.
  sdl() {
    # Only the subsystems the game initialises (video, audio, events, timers, files).
    build_cmake SDL2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
      -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
      -DSDL_DISKAUDIO=OFF
    # The sprites are SVG, with PNG as the fallback: no other format.
    build_cmake SDL2_image "$(srcdir libsdl2-image)" -DCMAKE_PROJECT_INCLUDE="$HOOKS" -DSDL2IMAGE_BACKEND_STB=ON \
      -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
      -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
      -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
      -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
    build_cmake SDL2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
      -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
      -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF
  }
  small() {
    build_cmake box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
    build_cmake pugixml "$(srcdir pugixml)" -DPUGIXML_BUILD_TESTS=OFF
    build_cmake nlohmann-json "$(srcdir nlohmann-json3)" -DJSON_BuildTests=OFF
    build_cmake freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    # The moving share picture: the encoder and its animation muxer only, no threads.
    build_cmake libwebp "$(srcdir libwebp)" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
      -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
      -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF \
      -DWEBP_ENABLE_SIMD=OFF
  }
  sodium() {
    # The store needs only the high-level calls (XChaCha20-Poly1305, BLAKE2b, random bytes): a minimal build.
    local start=$SECONDS src
    src="$(srcdir libsodium)"
    (cd "$src" && DO_NOT_UPDATE_CONFIG_SCRIPTS=1 ./autogen.sh >/dev/null 2>&1 &&
      emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$PREFIX" --disable-shared \
        --without-pthreads --disable-ssp --disable-asm --enable-minimal >"$CACHE/build-$KEY/libsodium.log" 2>&1 &&
      emmake make -j "$JOBS" install >>"$CACHE/build-$KEY/libsodium.log" 2>&1) ||
      { tail -30 "$CACHE/build-$KEY/libsodium.log" >&2; exit 1; }
    echo >&2 "web-libs: built libsodium in $((SECONDS - start)) s"
  }
  sdl & sdl_job=$!
  small & small_job=$!
  sodium & sodium_job=$!
  failed=0
  wait $sdl_job || failed=1
  wait $small_job || failed=1
  [ $failed -eq 1 ] || build_cmake SDL2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_VENDORED=OFF || failed=1
  wait $sodium_job || failed=1
  [ $failed -eq 0 ] || { echo "web-libs: a library failed to build (above)" >&2; exit 1; }

  # The stb image writer ships inside SDL2_image's source: our PNG encoder for screenshots.
  cp "$(find "$(srcdir libsdl2-image)" -name stb_image_write.h | head -1)" "$PREFIX/include/" 2>/dev/null || true
  touch "$PREFIX/.complete"
  # Older builds are of no further use.
  find "$CACHE" -maxdepth 1 -name 'prefix-*' ! -name "prefix-$KEY" -exec rm -rf {} +
  find "$CACHE" -maxdepth 1 \( -name 'build-*' -o -name 'src-*' \) ! -name "*-$KEY" -exec rm -rf {} +
fi
rm -rf "$CACHE/src-$KEY" "$CACHE/build-$KEY"

echo "$PREFIX"
