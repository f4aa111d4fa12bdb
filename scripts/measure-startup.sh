#!/usr/bin/env bash
# Start-up and idle cost of the game in a real window under Xvfb.
#
#   scripts/measure-startup.sh [BUILD_DIR]      (default build/default)
#
# 1. Start-up: the game opens its window, draws one frame and quits (a
#    two-line automation script). The wall time from exec to exit is an upper
#    bound (it also holds the shutdown); the game's own log line "first frame
#    drawn N ms after start" gives the time to the first drawn frame itself.
#    Best of RUNS runs (default 5) and the median are printed; target < 300 ms.
#    Beside it, in the same run, a bare SDL2 window that opens, draws one frame and
#    quits (tools/barewindow): the game's launch should stay within 1.5 times it.
#    `startup` is a first launch (a fresh data folder each run); `startup_later` a
#    later one (the data folder of an earlier launch kept: its raster cache is read).
# 2. Idle: the game is started normally, "Play" is clicked, and once the level
#    sits still the process's CPU time is sampled over IDLE_SECONDS (default 5,
#    from 3 s after the click: the emoji start their long-stay animation 10 s
#    after the level is built, and then something moves); target < 2 % of one core.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
bin="$build/src/twinkiss"
runs="${RUNS:-5}"
idle_seconds="${IDLE_SECONDS:-5}"
[ -x "$bin" ] || { echo "no game binary at $bin (build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/bootstrap.sh)" >&2; exit 2; }

work="$(mktemp -d /tmp/twinkiss-measure-XXXXXX)"
trap 'rm -rf "$work"' EXIT
printf 'frames 1\nquit\n' >"$work/first-frame.script"
printf 'quit\n' >"$work/no-frame.script"

inner="$work/inner.sh"
cat >"$inner" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
bin="$1" work="$2" runs="$3" idle_seconds="$4"
export SDL_AUDIODRIVER=dummy
measure() { # script name prefix [keep] (or "bare" for the bare window)
  local times=() sorted
  for i in $(seq 1 "$runs"); do
    [ "${3:-}" = keep ] || rm -rf "$work/data"
    start=$(date +%s%N)
    if [ "$1" = bare ]; then
      "$bare" 1920 1080 >/dev/null 2>&1
    else
      "$bin" --script "$work/$1.script" --data-dir "$work/data" --screen 1920x1080 >/dev/null 2>&1
    fi
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "$2_ms_runs=${times[*]}" >>"$work/out"
  echo "$2_ms_best=${sorted[0]}" >>"$work/out"
  echo "$2_ms_median=${sorted[$(( ${#sorted[@]} / 2 ))]}" >>"$work/out"
  grep "^$2_ms" "$work/out"
}
bare="$(dirname "$(dirname "$bin")")/tools/barewindow"
if [ -x "$bare" ]; then
  # The floor first, then the game, in the same run.
  measure bare bare_window
  measure first-frame startup
  rm -rf "$work/data"
  "$bin" --script "$work/first-frame.script" --data-dir "$work/data" --screen 1920x1080 >/dev/null 2>&1
  measure first-frame startup_later keep
  for m in startup startup_later; do
    echo "${m}_over_bare=$(awk -v a="$(sed -n "s/^${m}_ms_median=//p" "$work/out")" \
      -v b="$(sed -n 's/^bare_window_ms_median=//p' "$work/out")" 'BEGIN { printf "%.2f", a / b }')"
  done
else
  measure first-frame startup
  rm -rf "$work/data"
  "$bin" --script "$work/first-frame.script" --data-dir "$work/data" --screen 1920x1080 >/dev/null 2>&1
  measure first-frame startup_later keep
fi
# The same without drawing: window, scene load and shutdown alone.
measure no-frame no_frame
# The game's own line: process start to the end of the first drawn frame, in a first
# launch and in later ones (the data folder kept).
for kind in first_frame first_frame_later; do
  firsts=()
  rm -rf "$work/data"
  # A later launch's folder is that of an earlier one.
  [ "$kind" = first_frame ] || "$bin" --script "$work/first-frame.script" --data-dir "$work/data" --screen 1920x1080 >/dev/null 2>&1
  for i in $(seq 1 "$runs"); do
    [ "$kind" = first_frame_later ] || rm -rf "$work/data"
    firsts+=($("$bin" --verbose --script "$work/first-frame.script" --data-dir "$work/data" --screen 1920x1080 2>&1 |
      sed -n 's/.*first frame drawn \([0-9]*\) ms after start.*/\1/p'))
  done
  sorted=($(printf '%s\n' "${firsts[@]}" | sort -n))
  echo "${kind}_ms_runs=${firsts[*]}"
  echo "${kind}_ms_median=${sorted[$(( ${#sorted[@]} / 2 ))]}"
done

rm -rf "$work/data"
"$bin" --data-dir "$work/data" --screen 1920x1080 >/dev/null 2>&1 &
pid=$!
# Wait for the window, then press "Play" (the middle of the start panel's button).
for _ in $(seq 1 100); do
  if xdotool search --name Twinkiss >/dev/null 2>&1; then break; fi
  sleep 0.05
done
sleep 1
xdotool mousemove 960 840 click 1
sleep 3 # the overlay and the level's entry settle
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
c0=$(cpu); t0=$(date +%s%N)
sleep "$idle_seconds"
c1=$(cpu); t1=$(date +%s%N)
kill "$pid"; wait "$pid" 2>/dev/null || true
awk -v c=$((c1 - c0)) -v hz="$ticks" -v ns=$((t1 - t0)) \
  'BEGIN { printf "idle_cpu_percent=%.2f (over %.1f s)\n", 100 * (c / hz) / (ns / 1e9), ns / 1e9 }'
EOF
chmod +x "$inner"
xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$bin" "$work" "$runs" "$idle_seconds"
