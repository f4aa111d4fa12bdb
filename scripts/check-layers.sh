#!/usr/bin/env bash
# The folders of src/ include downward only (docs/architecture.md):
#   app -> screens -> rules -> engine <- backends
# and within a layer in one fixed order, so no two folders include each other.
# Only the backends (and app/main.cpp) include SDL, emscripten or Box2D; nothing
# uses <regex>. Prints each include that breaks the order; fails when there is one.
#   scripts/check-layers.sh [SRC_DIR]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# A folder's rank: a file may include its own folder and folders of a lower rank.
# Backends (rank 1) see only the engine; the engine (rank 0) sees no backend.
rank() {
  case "$1" in
    platform) echo 0 ;;
    platform/*) echo 1 ;;
    progress) echo 10 ;; core) echo 11 ;; audio) echo 12 ;; drawing) echo 13 ;;
    levels) echo 14 ;; round) echo 15 ;;
    services) echo 20 ;; screens) echo 21 ;;
    app) echo 30 ;;
    *) echo "" ;;
  esac
}
folder() { # path relative to src -> its folder (a backend counts as its own)
  local d; d=$(dirname "$1")
  case "$d" in platform/*) echo "platform/${d#platform/}" | cut -d/ -f1-2 ;; *) echo "${d%%/*}" ;; esac
}

bad=0
while IFS= read -r file; do
  from=$(folder "$file"); rf=$(rank "$from")
  if [ -z "$rf" ]; then echo "$file: the folder $from has no place in the layers"; bad=1; continue; fi
  while IFS= read -r line; do
    inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    case "$inc" in
      SDL*|emscripten*|box2d/*)
        if [ "$rf" != 1 ] && [ "$file" != app/main.cpp ]; then
          echo "$file includes $inc: only the backends use it"; bad=1
        fi
        continue ;;
      regex)
        echo "$file includes <regex>"; bad=1; continue ;;
    esac
    # A header is named from src/ or from the including file's own folder ("../x/y.h").
    here=$(dirname "$file")
    if [ -f "$here/$inc" ]; then inc=$(realpath -m --relative-to=. "$here/$inc")
    elif [ ! -f "$inc" ]; then continue # a library header
    fi
    to=$(folder "$inc")
    [ "$to" = "$from" ] && continue
    rt=$(rank "$to")
    if [ "$rf" = 1 ] && [ "$to" != platform ]; then
      echo "$file includes $inc: a backend sees only the engine"; bad=1
    elif [ "$rf" != 30 ] && [ "$rt" = 1 ]; then
      echo "$file includes $inc: only the composition root (app/) picks a backend"; bad=1
    elif [ -z "$rt" ] || [ "$rt" -ge "$rf" ]; then
      echo "$file includes $inc: $from may not include $to"; bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)

if [ $bad -eq 0 ]; then
  echo "layers: every include in src/ goes downward"
else
  exit 1
fi
