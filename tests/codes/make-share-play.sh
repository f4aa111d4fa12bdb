#!/bin/sh
# Makes a level in the editor and shares it (make-level.txt), then opens its code
# in a second launch with a fresh data folder and wins it (play-made-level.txt).
#   make-share-play.sh GAME DIR
set -eu
game=$1 dir=$2 here=$(dirname "$0")
rm -rf "$dir" && mkdir -p "$dir/maker" "$dir/friend"
"$game" --headless --seed 1 --data-dir "$dir/maker" --script "$here/make-level.txt"
code=$(sed -n 's/.*level code: shared \(tk1\.[A-Za-z0-9_-]*\).*/\1/p' "$dir/maker/twinkiss.log" | tail -n 1)
[ -n "$code" ] || { echo "no shared code in the log" >&2; exit 1; }
kept=$(find "$dir/maker/levels" -name '*.json' | wc -l)
[ "$kept" -eq 1 ] || { echo "My levels holds $kept files, not 1" >&2; exit 1; }
grep -q "\"code\": \"$code\"" "$dir/maker/levels/"*.json || { echo "My levels does not hold the code" >&2; exit 1; }
grep -q '"name": "Über den Ber"' "$dir/maker/levels/"*.json || { echo "My levels does not hold the new name" >&2; exit 1; }
exec "$game" --headless --seed 1 --data-dir "$dir/friend" --level-code "$code" --script "$here/play-made-level.txt"
