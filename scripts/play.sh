#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it in a window; its
# arguments go to the game (--data-dir DIR, --screen WxH, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
# A window needs a display; without one the game would run where nobody sees it.
case " $* " in
*" --headless "*) ;;
*) if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
     echo "play.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the game's window cannot be shown here" >&2
     exit 1
   fi ;;
esac
scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default --target twinkiss twinkiss_assets
exec ./build/default/src/twinkiss "$@"
