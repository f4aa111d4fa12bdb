#!/usr/bin/env bash
# Builds the fuzz preset and runs each harness for a short while (default 20 s
# each; FUZZ_SECONDS overrides), seeded from the files the game ships. Exits
# non-zero on a finding.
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
  corpus="build/fuzz/corpus/$h"
  mkdir -p "$corpus" "build/fuzz/seeds/$h"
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
  echo "== $h for ${seconds}s"
  (cd build/fuzz && "./fuzz/$h" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=3072 \
    -timeout=20 -max_len=8192 "corpus/$h" "seeds/$h")
done
