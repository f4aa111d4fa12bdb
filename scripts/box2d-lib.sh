#!/usr/bin/env bash
# Builds Box2D for the native build from Debian's own source package (the same
# 2.4.1 as libbox2d-dev, with Debian's patches) with its profiling timer compiled
# out (scripts/box2d-no-timer.patch), into a cache folder outside the clone, and
# prints that prefix. Called by CMake at configure (cmake/Box2D.cmake); the prefix
# is kept between runs and rebuilt when the source version, the compiler, the
# patch or this script change. Needs deb-src lines (scripts/bootstrap.sh adds
# them); without them it fails and the build takes the system's Box2D.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${TWINKISS_BOX2D_CACHE:-$HOME/.cache/twinkiss-box2d}"
PATCH="$ROOT/scripts/box2d-no-timer.patch"
CXX="${CXX:-c++}"
mkdir -p "$CACHE"

version=$(apt-cache showsrc box2d 2>/dev/null | awk '/^Version:/{print $2; exit}')
[ -n "$version" ] || { echo "box2d-lib: no box2d source package (deb-src lines missing?)" >&2; exit 1; }
# Stored solutions replay bit for bit only on the Box2D they were made with.
case "$version" in 2.4.1-*) ;; *) echo "box2d-lib: source is box2d $version, not 2.4.1" >&2; exit 1 ;; esac
KEY=$( (echo "$version"; "$CXX" --version | head -1; cat "$0" "$PATCH") | sha256sum | cut -c1-16)
PREFIX="$CACHE/prefix-$KEY"

# Several build folders (and engineers) may configure at once: one builds, the rest wait.
exec 9>"$CACHE/.lock"
flock 9
if [ ! -f "$PREFIX/.complete" ]; then
  start=$SECONDS
  work="$CACHE/work-$KEY"
  rm -rf "$work" "$PREFIX"
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq box2d >"$work/fetch.log" 2>&1) ||
    { tail -5 "$work/fetch.log" >&2; echo "box2d-lib: apt-get source box2d failed" >&2; exit 1; }
  src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'box2d-*' | head -1)
  patch -d "$src" -p1 -s <"$PATCH"
  # Debian's own build has no NDEBUG, so Box2D's asserts stay as they were; no
  # contraction into fused multiply-adds, as in the game (bit-identical replays).
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O2 -ffp-contract=off" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DBUILD_SHARED_LIBS=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib >"$work/build.log" 2>&1 &&
    cmake --build "$work/build" -j "${TWINKISS_BOX2D_JOBS:-$(nproc)}" >>"$work/build.log" 2>&1 &&
    cmake --install "$work/build" >>"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; echo "box2d-lib: the build failed" >&2; exit 1; }
  touch "$PREFIX/.complete"
  rm -rf "$work"
  # Older builds are of no further use.
  find "$CACHE" -maxdepth 1 \( -name 'prefix-*' -o -name 'work-*' \) ! -name "*-$KEY" -exec rm -rf {} +
  echo "box2d-lib: built box2d $version without its timer in $((SECONDS - start)) s" >&2
fi
echo "$PREFIX"
