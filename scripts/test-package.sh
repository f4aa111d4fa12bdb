#!/usr/bin/env bash
# The desktop install and the Debian package, as CI checks them (needs root to
# install the package): the menu entry and the AppStream data validate, the
# package builds and passes lintian, installs with its dependencies, plays level 1
# headless from /usr/games, and removes cleanly.
#   scripts/test-package.sh [BUILD_DIR]      (default build/default, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
desktop-file-validate desktop/com.zentil.twinkiss.desktop
appstreamcli validate --no-net --pedantic "$build/desktop/com.zentil.twinkiss.metainfo.xml"

rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$build"/package/twinkiss_*_amd64.deb)
echo "package: $deb ($(stat -c %s "$deb") bytes)"
lintian --fail-on error,warning "$deb"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "./$deb" >/dev/null
work="$(mktemp -d /tmp/twinkiss-package-XXXXXX)"
trap 'rm -rf "$work"; DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq -o DPkg::Lock::Timeout=600 twinkiss >/dev/null 2>&1 || true' EXIT
bin=/usr/games/twinkiss
[ -x "$bin" ] || { echo "the package put no program at $bin" >&2; exit 1; }
"$bin" --version
# A fresh data folder first asks for the terms, as the solution tests accept them.
cat tests/solutions/accept-policy.txt tests/solutions/level1.txt > "$work/level1.txt"
"$bin" --headless --seed 1 --data-dir "$work/data" --script "$work/level1.txt"
# The installed copy read its own assets, not this checkout's.
grep -q "assets from /usr/share/twinkiss\$" "$work/data/twinkiss.log" ||
  { echo "the installed game did not read /usr/share/twinkiss:" >&2; head -3 "$work/data/twinkiss.log" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq -o DPkg::Lock::Timeout=600 twinkiss >/dev/null
if [ -e /usr/games/twinkiss ] || [ -e /usr/share/twinkiss ]; then
  echo "files left after removing the package" >&2
  exit 1
fi
echo "package installed, played level 1 and was removed"
