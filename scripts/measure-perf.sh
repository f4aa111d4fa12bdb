#!/usr/bin/env bash
# Speed, memory, idle cost and size of two builds, side by side in one run.
#
#   scripts/measure-perf.sh OLD_BUILD_DIR NEW_BUILD_DIR     (e.g. a release build of
#                                                           the old main and build/release)
#
# Each build plays the stored solutions of its own source tree (found through its
# CMakeCache), so a level that changed between the two is played as each knows it.
#   solutions   every tests/solutions/level*.txt headless: game seconds (from the
#               script), CPU seconds (user + sys, the median of RUNS runs, default 3),
#               wall seconds, speed = game / CPU (the machine may be shared: CPU time
#               is skewed far less by load than wall time), peak RSS; the total wall
#               time of all of them, played once each
#   window      the same scripts in a real window under Xvfb: peak RSS and, where the
#               build has --frame-stats, the frames whose work took over 16.7 ms (all
#               scripts, and level 1's: the best of three runs) and the longest frame
#   idle        the game in a window, "Play" clicked: CPU share for the 3 s after the
#               click and over IDLE_SECONDS (default 30) on the still level after that
#   size        the generated assets (sounds, fonts) and everything the game ships
#               from the assets folders
# INSTR=1 adds callgrind's instruction count for level 1 headless (slow).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
idle_seconds="${IDLE_SECONDS:-30}"
runs="${RUNS:-3}"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/bootstrap.sh)" >&2; exit 2; }

work="$(mktemp -d /tmp/twinkiss-perf-XXXXXX)"
trap 'rm -rf "$work"' EXIT

source_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }

# Game seconds a script runs: waits, frame counts, and one frame per finger event,
# click and call (a draw of k points is k + 1 finger events).
game_seconds() {
  awk '{ if ($1 == "wait") t += $2; else if ($1 == "frames") t += $2 / 60;
         else if ($1 == "draw") t += NF / 60;
         else if ($1 == "touch" || $1 == "touch2" || $1 == "click" || $1 == "call") t += 1 / 60 }
       END { printf "%.2f", t }' "$1"
}

# A solution as the tests play it: after the policy is accepted, where the tree has that step.
played() { # src script
  [ -f "$1/tests/solutions/accept-policy.txt" ] && cat "$1/tests/solutions/accept-policy.txt"
  cat "$2"
}

# User + sys seconds of a command, to the millisecond: the shell's count of its
# children (/usr/bin/time prints hundredths, too coarse for a run of 20 ms, and
# costs a millisecond or two of its own to start).
child_cpu() {
  ( "$@" >/dev/null 2>&1; times ) | awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.3f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
}

declare -A R
measure_build() { # label build
  local label="$1" build="$2" src bin
  src="$(source_of "$build")"
  bin="$build/src/twinkiss"
  [ -x "$bin" ] || { echo "no game binary at $bin" >&2; exit 2; }
  local total_game=0 total_cpu=0 total_wall=0 peak=0 worst_speed="" worst_name="" t0 t1 fails=0
  mkdir -p "$work/$label"
  if [ -f "$src/tests/solutions/accept-policy.txt" ]; then
    cp "$src/tests/solutions/accept-policy.txt" "$work/$label/accept.txt"
  fi
  for s in "$src"/tests/solutions/level*.txt; do
    local name game out wall cpu rss rc speed
    name="$(basename "$s" .txt)"
    played "$src" "$s" >"$work/$label/$name.txt"
    s="$work/$label/$name.txt"
    game="$(game_seconds "$s")"
    rm -rf "$work/data"
    rc=0
    t0=$(date +%s%N)
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$bin" --headless --seed 1 --data-dir "$work/data" \
      --script "$s" >/dev/null 2>&1 || rc=$?
    t1=$(date +%s%N)
    total_wall=$((total_wall + t1 - t0))
    # A run that failed puts a line of its own before the figures.
    read -r wall u sy rss < <(tail -1 "$work/time")
    local cpus=()
    for _ in $(seq "$runs"); do
      rm -rf "$work/data"
      cpus+=("$(child_cpu "$bin" --headless --seed 1 --data-dir "$work/data" --script "$s")")
    done
    cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    [ "$rc" -eq 0 ] || fails=$((fails + 1))
    speed=$(awk -v g="$game" -v c="$cpu" 'BEGIN { printf "%.0f", g / (c > 0.001 ? c : 0.001) }')
    if [ -z "$worst_speed" ] || [ "$speed" -lt "$worst_speed" ]; then worst_speed=$speed worst_name=$name; fi
    R[$label,$name]="game ${game}s cpu ${cpu}s (of ${cpus[*]}) wall ${wall}s speed ${speed}x rss $((rss / 1024))MB rc $rc"
    total_game=$(awk -v a="$total_game" -v b="$game" 'BEGIN { print a + b }')
    total_cpu=$(awk -v a="$total_cpu" -v b="$cpu" 'BEGIN { print a + b }')
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  R[$label,solutions]="$(ls "$work/$label"/level*.txt | wc -l) scripts, ${total_game} s of game in ${total_cpu} s CPU, $((total_wall / 1000000)) ms wall; slowest $worst_speed x real time ($worst_name); failed $fails"
  R[$label,headless_rss]="$((peak / 1024)) MB"

  # In a window under Xvfb: peak memory over the same scripts, then the idle cost.
  cat >"$work/window.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
bin="$1" scripts="$2" work="$3" idle="$4"
export SDL_AUDIODRIVER=dummy
peak=0
stats=()
"$bin" --help 2>/dev/null | grep -q -- --frame-stats && stats=(--frame-stats "$work/stats.json")
field() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p" "$work/stats.json"; }
over=0 frames=0 longest=0 longest_in=""
for s in "$scripts"/level*.txt; do
  rm -rf "$work/wdata" "$work/stats.json"
  /usr/bin/time -f "%M" -o "$work/wtime" "$bin" --seed 1 --data-dir "$work/wdata" --screen 1920x1080 \
    --script "$s" "${stats[@]}" >/dev/null 2>&1 || true
  rss=$(tail -1 "$work/wtime")
  [ "$rss" -gt "$peak" ] && peak=$rss
  if [ -s "$work/stats.json" ]; then
    over=$((over + $(field over16ms))) frames=$((frames + $(field frames)))
    if awk -v a="$(field maxms)" -v b="$longest" 'BEGIN { exit !(a > b) }'; then
      longest=$(field maxms) longest_in=$(basename "$s" .txt)
    fi
  fi
done
echo "window_rss_mb=$((peak / 1024))"
if [ ${#stats[@]} -gt 0 ]; then
  level1=()
  for _ in 1 2 3; do # a shared machine's hiccups: the best of three
    rm -rf "$work/wdata" "$work/stats.json"
    "$bin" --seed 1 --data-dir "$work/wdata" --screen 1920x1080 --script "$scripts/level1.txt" "${stats[@]}" \
      >/dev/null 2>&1 || true
    level1+=("$(field over16ms)")
  done
  echo "frames=$over of $frames frames over 16.7 ms, the longest $longest ms ($longest_in); level 1: $(printf '%s\n' "${level1[@]}" | sort -n | head -1) over 16.7 ms (best of ${level1[*]})"
fi
rm -rf "$work/wdata"
# Where the game asks for the terms first, they are accepted as the solutions do.
if [ -f "$scripts/accept.txt" ]; then
  "$bin" --headless --data-dir "$work/wdata" --script "$scripts/accept.txt" >/dev/null 2>&1 || true
fi
"$bin" --data-dir "$work/wdata" --screen 1920x1080 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  xdotool search --name Twinkiss >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 1
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
share() { awk -v c="$1" -v hz="$ticks" -v ns="$2" 'BEGIN { printf "%.2f", 100 * (c / hz) / (ns / 1e9) }'; }
xdotool mousemove 960 840 click 1
c0=$(cpu); t0=$(date +%s%N)
sleep 3
c1=$(cpu); t1=$(date +%s%N)
sleep "$idle"
c2=$(cpu); t2=$(date +%s%N)
rss=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "after_play_percent=$(share $((c1 - c0)) $((t1 - t0)))"
echo "idle_percent=$(share $((c2 - c1)) $((t2 - t1)))"
echo "idle_run_rss_mb=$rss"
EOF
  chmod +x "$work/window.sh"
  xvfb-run -a -s "-screen 0 1920x1080x24" "$work/window.sh" "$bin" "$work/$label" "$work" "$idle_seconds" >"$work/window.out"
  R[$label,window_rss]="$(sed -n 's/window_rss_mb=//p' "$work/window.out") MB (solutions), $(sed -n 's/idle_run_rss_mb=//p' "$work/window.out") MB (played idle)"
  R[$label,frames]="$(sed -n 's/^frames=//p' "$work/window.out")"
  [ -n "${R[$label,frames]}" ] || R[$label,frames]="(no --frame-stats in this build)"
  R[$label,after_play]="$(sed -n 's/after_play_percent=//p' "$work/window.out") % of a core for 3 s after Play"
  R[$label,idle]="$(sed -n 's/idle_percent=//p' "$work/window.out") % of a core over ${idle_seconds} s on the still level"

  local gen shipped
  gen=$(du -sb --exclude=CMakeFiles --exclude='*.cmake' --exclude=sfxgen "$build/assets" | cut -f1)
  shipped=$(($(du -sb "$src/assets" --exclude=CMakeLists.txt --exclude='*.cmake' --exclude='*.tune' \
    --exclude='*.sfx' | cut -f1) + gen))
  R[$label,size]="generated $((gen / 1024)) KB, all assets $((shipped / 1024)) KB"
  if [ "${INSTR:-0}" = 1 ] && command -v valgrind >/dev/null; then
    rm -rf "$work/data"
    R[$label,instr]="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" --headless --seed 1 \
      --data-dir "$work/data" --script "$work/$label/level1.txt" 2>&1 |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p') instructions (level 1)"
  fi
}

measure_build old "$1"
measure_build new "$2"
keys=(solutions headless_rss window_rss frames after_play idle size)
[ "${INSTR:-0}" = 1 ] && keys+=(instr)
for k in "${keys[@]}"; do
  printf '%-13s old: %s\n%-13s new: %s\n' "$k" "${R[old,$k]}" "" "${R[new,$k]}"
done
for k in $(printf '%s\n' "${!R[@]}" | sed -n 's/^[a-z]*,\(level[0-9]*\)$/\1/p' | sort -uV); do
  printf '%-13s old: %s\n%-13s new: %s\n' "$k" "${R[old,$k]:-}" "" "${R[new,$k]:-}"
done
