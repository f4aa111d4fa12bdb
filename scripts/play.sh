#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default --target twinkiss twinkiss_assets
exec ./build/default/src/twinkiss "$@"
