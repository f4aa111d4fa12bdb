#!/usr/bin/env bash
# Builds the fuzz preset and runs each harness for a short while (default 20 s
# each; FUZZ_SECONDS overrides), several at once, seeded from the files the game
# ships. Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
harnesses=(fuzz_pref_table fuzz_pref_file fuzz_level_file fuzz_template_json fuzz_script_parse fuzz_script
  fuzz_sound_source fuzz_level_code)
declare -A seeds=(
  [fuzz_level_file]="tests/fixtures/TestLevels.xml"
  [fuzz_template_json]="assets/Prefab assets/Materials assets/Anim"
  [fuzz_script_parse]="tests/solutions"
  [fuzz_script]="tests/solutions"
  [fuzz_sound_source]="assets/Audio"
  [fuzz_level_code]="tests/fixtures/codes"
)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${harnesses[@]}"
for h in "${harnesses[@]}"; do
  mkdir -p "build/fuzz/corpus/$h" "build/fuzz/seeds/$h"
  for s in ${seeds[$h]:-}; do
    if [ -d "$s" ]; then find "$s" -maxdepth 1 -type f ! -name '*.cmake' -exec cp {} "build/fuzz/seeds/$h/" \;
    else cp "$s" "build/fuzz/seeds/$h/"; fi
  done
  if [ "$h" = fuzz_level_file ]; then
    # The shipped levels one document each: small seeds keep every run quick.
    awk -v dir="build/fuzz/seeds/$h" '
      /<level[0-9]+>/ { n++; f = dir "/shipped-" n ".xml"; print "<LevelData>" > f }
      f { print > f }
      /<\/level[0-9]+>/ { print "</LevelData>" > f; close(f); f = "" }' assets/LevelDataDoc.xml
  fi
done

# Each harness is one process: several run side by side (at most 3, each may
# take up to 3 GB), every one for the full time; their figures follow in order
# (a finding prints its whole log).
# The two script harnesses share one slot: the reading one runs a quarter of the
# time (thousands of inputs a second), then the one that plays them the rest.
declare -A share=([fuzz_script_parse]=$((seconds / 4)) [fuzz_script]=$((seconds - seconds / 4))
  [fuzz_level_code]=$((seconds / 4 > 0 ? seconds / 4 : 1)))
fuzz_one() {
  local h=$1 time=${share[$1]:-$seconds} rc=0
  (cd build/fuzz && "./fuzz/$h" -max_total_time="$time" -print_final_stats=1 -rss_limit_mb=3072 \
    -timeout=20 -max_len=8192 "corpus/$h" "seeds/$h") >"build/fuzz/$h.log" 2>&1 || rc=$?
  echo "$rc" >"build/fuzz/$h.rc"
}
rm -f build/fuzz/*.rc
slots=$(nproc); [ "$slots" -le 3 ] || slots=3
for h in "${harnesses[@]}"; do
  [ "$h" != fuzz_script ] || continue # runs after fuzz_script_parse, in its slot
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  if [ "$h" = fuzz_script_parse ]; then { fuzz_one fuzz_script_parse; fuzz_one fuzz_script; } &
  else fuzz_one "$h" & fi
done
wait
failed=()
for h in "${harnesses[@]}"; do
  echo "== $h for ${share[$h]:-$seconds}s"
  if [ "$(cat "build/fuzz/$h.rc" 2>/dev/null)" = 0 ]; then
    # A clean run: its start, end and figures (the whole log stays in build/fuzz).
    grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|Done |stat::)' "build/fuzz/$h.log" || true
  else
    failed+=("$h")
    cat "build/fuzz/$h.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-short: findings in ${failed[*]} (above)" >&2
  exit 1
fi
