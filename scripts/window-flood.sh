#!/usr/bin/env bash
# The game in a real window under Xvfb, flooded with X input (pointer drags,
# presses and resizes through XTEST) at RATE events a second for SECONDS, then
# ended with SIGTERM. Reports the resident memory at the start, its peak and at
# the end of the flood, and how long the game took to exit after the signal.
#
#   scripts/window-flood.sh [BUILD_DIR]      (default build/default)
#   FLOOD_SECONDS=120 RATE=3000 RESIZE_SHARE=0.05 PRESS_SHARE=0.05 scripts/window-flood.sh
#
# The presses land anywhere, so they open panels and play levels as a player
# would, and the pictures those show are memory the game keeps while they are
# on screen (PRESS_SHARE=0 floods with moves and resizes only).
#
# Targets: the peak within 20 % of the start, the exit within 1 s of SIGTERM.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
bin="$(realpath "$build/src/twinkiss")"
[ -x "$bin" ] || { echo "no game binary at $bin (build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/bootstrap.sh)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/bootstrap.sh)" >&2; exit 2; }
export FLOOD_SECONDS="${FLOOD_SECONDS:-120}" RATE="${RATE:-3000}" RESIZE_SHARE="${RESIZE_SHARE:-0.05}"
export PRESS_SHARE="${PRESS_SHARE:-0.05}"
work="$(mktemp -d /tmp/twinkiss-flood-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
bin="$1" work="$2" flood="$3"
export SDL_AUDIODRIVER=dummy
# Presses land on the terms links too: no browser is started for them.
mkdir -p "$work/bin" && printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open" && chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" BROWSER=true
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
"$bin" --data-dir "$work/data" --screen 1280x720 >"$work/game.out" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -1)
[ -n "$wid" ] || { echo "the game's window did not appear"; cat "$work/game.out"; kill -9 "$pid"; exit 2; }
sleep 3
start=$(rss "$pid")
peak=$start
python3 "$flood" "$wid" "$FLOOD_SECONDS" "$RATE" "$RESIZE_SHARE" "$PRESS_SHARE" >"$work/sent" &
fpid=$!
while kill -0 "$fpid" 2>/dev/null; do
  now=$(rss "$pid"); [ "$now" -gt "$peak" ] && peak=$now
  sleep 1
done
wait "$fpid"
end=$(rss "$pid")
[ "$end" -gt "$peak" ] && peak=$end
t0=$(date +%s%N)
kill -TERM "$pid"
while kill -0 "$pid" 2>/dev/null; do
  if [ $(( ($(date +%s%N) - t0) / 1000000 )) -gt 60000 ]; then kill -9 "$pid"; echo "no exit within 60 s: killed"; break; fi
  sleep 0.01
done
wait "$pid"; code=$?
t1=$(date +%s%N)
exit_ms=$(( (t1 - t0) / 1000000 ))
echo "events sent:      $(cat "$work/sent") in $FLOOD_SECONDS s ($RATE a second; of them resizes $RESIZE_SHARE, presses and lifts $PRESS_SHARE)"
echo "RSS at the start: $((start / 1024)) MB"
echo "RSS peak:         $((peak / 1024)) MB ($(( (peak - start) * 100 / (start > 0 ? start : 1) ))% over the start)"
echo "RSS at the end:   $((end / 1024)) MB"
echo "exit after TERM:  $exit_ms ms (exit code $code)"
grep -i "sanitizer\|error" "$work/game.out" | head -5
INNER
chmod +x "$work/inner.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" "$work/inner.sh" "$bin" "$work" "$(pwd)/scripts/window-flood.py"
