#!/usr/bin/env bash
# Serves the browser build (made by scripts/build-web.sh) on this machine only.
#   scripts/serve-web.sh [PORT]     then open http://127.0.0.1:PORT/ (default 8615)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-8615}"
if [ ! -f "$ROOT/build/web/index.html" ]; then
  echo "serve-web: no build/web yet; run scripts/build-web.sh first" >&2
  exit 1
fi
echo "Twinkiss in a browser: http://127.0.0.1:$PORT/  (Ctrl+C stops)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$ROOT/build/web"
