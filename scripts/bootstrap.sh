#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libvorbis-dev
  libbox2d-dev libpugixml-dev nlohmann-json3-dev libsodium-dev libwebp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-cjk fonttools gettext xvfb xdotool xauth imagemagick
  desktop-file-utils appstream dpkg-dev file lintian
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# Box2D is built from Debian's source package (scripts/box2d-lib.sh): that needs
# deb-src lines, which Debian 12 keeps in debian.sources.
SOURCES=/etc/apt/sources.list.d/debian.sources
need_update=0
if [ -f "$SOURCES" ] && ! grep -q '^Types:.*deb-src' "$SOURCES"; then
  $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$SOURCES"
  need_update=1
fi
if [ ${#missing[@]} -eq 0 ] && [ $need_update -eq 0 ]; then exit 0; fi
$SUDO apt-get update -qq
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
