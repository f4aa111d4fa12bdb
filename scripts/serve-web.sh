#!/usr/bin/env bash
# Serves the browser build (made by scripts/build-web.sh) on this machine only,
# sending the compressed copies the build writes beside each file.
#   scripts/serve-web.sh [PORT]     then open http://127.0.0.1:PORT/ (default 8615; 0: any free port)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-8615}"
if [ ! -f "$ROOT/build/web/index.html" ]; then
  echo "serve-web: no build/web yet; run scripts/build-web.sh first" >&2
  exit 1
fi
exec python3 "$ROOT/scripts/web-server.py" "$ROOT/build/web" "$PORT"
