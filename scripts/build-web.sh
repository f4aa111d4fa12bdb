#!/usr/bin/env bash
# Builds the game for the browser into build/web/: the libraries from Debian's
# own source packages with Debian's emscripten (cached outside the clone, rebuilt
# when the source versions or this script change), then the game itself.
#   TWINKISS_WEB_CACHE  where the built libraries are kept (default ~/.cache/twinkiss-web)
#   TWINKISS_WEB_JOBS   parallel jobs (default: the cores this process may use)
#   scripts/build-web.sh --libs-only    only the packages and the libraries (CI starts them early)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${TWINKISS_WEB_CACHE:-$HOME/.cache/twinkiss-web}"
JOBS="${TWINKISS_WEB_JOBS:-$(nproc)}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# ---------------------------------------------------------------- packages
# fonttools subsets the fonts, brotli and gzip compress what is served.
PKGS=(emscripten binaryen nodejs dpkg-dev autoconf automake libtool ninja-build cmake fonttools brotli)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Source packages need deb-src lines; Debian 12 keeps them in debian.sources.
SOURCES=/etc/apt/sources.list.d/debian.sources
need_update=0
if [ -f "$SOURCES" ] && ! grep -q '^Types:.*deb-src' "$SOURCES"; then
  $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$SOURCES"
  need_update=1
fi
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then need_update=1; fi
if [ $need_update -eq 1 ] || [ ${#missing[@]} -gt 0 ]; then $SUDO apt-get update -qq; fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# emscripten 3.1.6 needs Debian's acorn and breaks under node 20's global fetch.
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch

PREFIX=$("$ROOT/scripts/web-libs.sh" | tail -1)
if [ "${1:-}" = --libs-only ]; then exit 0; fi


# ---------------------------------------------------------------- the game
# Sounds, the font copy and the icon renderer come from the native build.
(cd "$ROOT" && scripts/bootstrap.sh && cmake --preset default >/dev/null &&
  cmake --build --preset default --target twinkiss_assets svgpng >/dev/null)
NATIVE="$ROOT/build/default"

# Stage what the browser gets, made afresh: the game's own files without the
# build's (CMake files, the sound and tune recipes the native build turns into
# sounds), no leftovers of an older build (a .wav whose music is now .ogg), and
# the fonts cut down to the characters the game's texts use in every language.
GEN="$ROOT/build/web-gen"
rm -rf "$GEN" && mkdir -p "$GEN/assets" "$GEN/Audio" "$GEN/Fonts"
(cd "$ROOT/assets" && find . -type f ! -name CMakeLists.txt ! -name '*.cmake' ! -name '*.sfx' ! -name '*.tune' \
  -exec cp --parents {} "$GEN/assets/" \;)
cp "$NATIVE/assets/HintLines.xml" "$GEN/assets/" # made from the stored solutions
for f in "$NATIVE"/assets/Audio/*; do
  base="${f%.*}"
  if [ "${f##*.}" = wav ] && [ -f "$base.ogg" ]; then continue; fi
  cp "$f" "$GEN/Audio/"
done
python3 "$ROOT/scripts/web-glyphs.py" "$ROOT" >"$GEN/glyphs.txt"
for f in "$NATIVE"/assets/Fonts/*.ttf; do
  # SDL_ttf here lays text out without HarfBuzz: the old kerning table is all it reads.
  pyftsubset "$f" --text-file="$GEN/glyphs.txt" --output-file="$GEN/Fonts/$(basename "$f")" \
    --legacy-kern --layout-features='' --drop-tables+=MATH,FFTM 2>/dev/null
done
# The translations, and the Japanese and Chinese fonts the native build cut to their catalogs.
mkdir -p "$GEN/assets/Locale"
cp "$NATIVE"/assets/Locale/*.mo "$GEN/assets/Locale/" 2>/dev/null || true
cp "$NATIVE"/assets/Fonts/*.otf "$GEN/Fonts/" 2>/dev/null || true

emcmake cmake -S "$ROOT" -B "$ROOT/build/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTWINKISS_WEB=ON -DBUILD_TESTING=OFF -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
  -DTWINKISS_WEB_PREFIX="$PREFIX" -DTWINKISS_GENERATED_DIR="$GEN" >/dev/null
# The packaged data is made when linking: a changed asset must relink.
rm -f "$ROOT/build/web-build/src/twinkiss.js"
cmake --build "$ROOT/build/web-build" -j "$JOBS"

# ---------------------------------------------------------------- the site
OUT="$ROOT/build/web"
rm -rf "$OUT" && mkdir -p "$OUT"
cp "$ROOT"/build/web-build/src/twinkiss.{js,wasm,data} "$OUT/"
ICON="$ROOT/desktop/com.zentil.twinkiss.svg"
"$NATIVE/svgpng" "$ICON" 192 "$OUT/icon-192.png"
"$NATIVE/svgpng" "$ICON" 512 "$OUT/icon-512.png"
# Maskable: the launcher cuts it to its own shape, so the icon sits inside the
# middle 80 % on a full square of its own orange.
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
  echo '<rect width="256" height="256" fill="#ff9f43"/><g transform="translate(38.4 38.4) scale(0.7)">'
  sed -e '1{/^<svg/d}' -e '/^<\/svg>/d' "$ICON"
  echo '</g></svg>'
} >"$GEN/icon-maskable.svg"
"$NATIVE/svgpng" "$GEN/icon-maskable.svg" 512 "$OUT/icon-maskable-512.png"

# The game's first screen's colour: behind the game, around it and on the splash.
BACKGROUND="#f7f8fc"
sed "s/@BACKGROUND@/$BACKGROUND/g" "$ROOT/web/index.html" >"$OUT/index.html"
sed "s/@BACKGROUND@/$BACKGROUND/g" "$ROOT/web/manifest.webmanifest" >"$OUT/manifest.webmanifest"
# The offline copy: every file of the site, under a version that is their hash.
FILES=(index.html twinkiss.js twinkiss.wasm twinkiss.data manifest.webmanifest icon-192.png icon-512.png
  icon-maskable-512.png)
VERSION=$(cd "$OUT" && cat "${FILES[@]}" | sha256sum | cut -c1-12)
LIST=$(printf '"%s",' ./ "${FILES[@]:1}")
sed -e "s/@VERSION@/$VERSION/" -e "s|@FILES@|[${LIST%,}]|" "$ROOT/web/sw.js" >"$OUT/sw.js"

# Compressed copies beside the plain files, for any static host (serve-web.sh
# sends them with Content-Encoding); PNGs are compressed already.
for f in "$OUT"/*; do
  case "$f" in *.png) continue ;; esac
  gzip -9 -n -k "$f"
  brotli -q 11 -k "$f"
done
echo "build-web: done: $OUT (version $VERSION; $(du -ch "$OUT"/*.br "$OUT"/*.png | tail -1 | cut -f1) as Brotli)"
