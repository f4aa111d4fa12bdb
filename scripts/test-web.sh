#!/usr/bin/env bash
# Plays the browser build (scripts/build-web.sh) in headless Chromium by touch, on a phone-sized page.
#   scripts/test-web.sh --packages-only    only installs what the test needs
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v python3 >/dev/null || missing+=(python3) # the web server
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = --packages-only ]; then exit 0; fi
cd "$ROOT/tests/web"
# The pinned browser driver; it never downloads a browser of its own.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
node play-level1.mjs "$ROOT/build/web"
