#!/usr/bin/env bash
# Builds the fuzz preset and runs each preference-store harness for a short
# while (default 20 s each; FUZZ_SECONDS overrides). Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
harnesses=(fuzz_pref_table fuzz_pref_file)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${harnesses[@]}"
for h in "${harnesses[@]}"; do
  corpus="build/fuzz/corpus/$h"
  mkdir -p "$corpus"
  echo "== $h for ${seconds}s"
  (cd build/fuzz && "./fuzz/$h" -max_total_time="$seconds" -print_final_stats=1 "corpus/$h")
done
