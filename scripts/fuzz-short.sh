#!/usr/bin/env bash
# Builds the fuzz preset and runs each harness for a short while (default 20 s
# each; FUZZ_SECONDS overrides), several at once, seeded from the files the game
# ships. Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
harnesses=(fuzz_pref_table fuzz_pref_file fuzz_level_file fuzz_template_json fuzz_script fuzz_sound_source)
declare -A seeds=(
  [fuzz_level_file]="tests/fixtures/TestLevels.xml"
  [fuzz_template_json]="assets/Prefab assets/Materials assets/Anim"
  [fuzz_script]="tests/solutions"
  [fuzz_sound_source]="assets/Audio"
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
# take up to 3 GB), every one for the full time; their logs follow in order.
fuzz_one() {
  (cd build/fuzz && "./fuzz/$1" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=3072 \
    -timeout=20 -max_len=8192 "corpus/$1" "seeds/$1") >"build/fuzz/$1.log" 2>&1
}
slots=$(nproc); [ "$slots" -le 3 ] || slots=3
declare -A job
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  fuzz_one "$h" & job[$h]=$!
done
failed=()
for h in "${harnesses[@]}"; do
  wait "${job[$h]}" || failed+=("$h")
  echo "== $h for ${seconds}s"
  cat "build/fuzz/$h.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-short: findings in ${failed[*]} (above)" >&2
  exit 1
fi
