#!/usr/bin/env bash
# Every stored solution must end in the same state in the debug and the release
# build, and in two runs of each. Each run writes a hash of every body per frame
# (--trace); a difference names the first frame where two runs part.
#   scripts/check-determinism.sh [SOLUTION...]    (default: tests/solutions/*.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null && cmake --build --preset default --target twinkiss twinkiss_assets >/dev/null
cmake --preset release >/dev/null && cmake --build --preset release --target twinkiss twinkiss_assets >/dev/null
out=$(mktemp -d /tmp/twinkiss-determinism.XXXXXX)
trap 'rm -rf "$out"' EXIT
solutions=("$@")
if [ ${#solutions[@]} -eq 0 ]; then
  for s in tests/solutions/*.txt; do [ "$(basename "$s")" = accept-policy.txt ] || solutions+=("$s"); done
fi

play() { # solution build run
  local name; name=$(basename "$1" .txt)
  local data="$out/data-$name-$2-$3" script="$out/$name.$2.$3.txt"
  # As the solution tests play it: a fresh data folder first asks for the terms.
  cat tests/solutions/accept-policy.txt "$1" >"$script"
  "build/$2/src/twinkiss" --headless --seed 1 --data-dir "$data" --script "$script" \
    --trace "$out/$name.$2.$3" >/dev/null 2>&1 || echo "$name: the $2 build's run $3 failed its script" | tee "$out/$name.$2.$3.failed" >&2
}
export -f play
export out
printf '%s\n' "${solutions[@]}" | while read -r s; do
  for b in default release; do for r in 1 2; do echo "$s $b $r"; done; done
done | xargs -P "$(nproc)" -n 3 bash -c 'play "$0" "$1" "$2"'

bad=0
for s in "${solutions[@]}"; do
  name=$(basename "$s" .txt)
  ref="$out/$name.default.1"
  if ls "$out/$name".*.failed >/dev/null 2>&1; then bad=1; fi
  for other in default.2 release.1 release.2; do
    f="$out/$name.$other"
    if [ ! -s "$ref" ] || [ ! -s "$f" ]; then
      echo "$name: no trace from one of the runs"; bad=1; continue
    fi
    if ! cmp -s "$ref" "$f"; then
      first=$(diff <(cut -d' ' -f2 "$ref") <(cut -d' ' -f2 "$f") | head -1 | sed 's/[acd].*//; s/,.*//')
      echo "$name: debug run 1 and ${other/./ run } part at frame ${first:-?}"
      bad=1
    fi
  done
done
n=${#solutions[@]}
if [ $bad -eq 0 ]; then
  echo "determinism: $n solutions end in the same state in 2 debug and 2 release runs"
  echo "$n passed, 0 failed"
else
  echo "determinism: some runs parted (above)"
  exit 1
fi
