#!/usr/bin/env bash
# check-layers.sh itself: each small tree below holds one include that breaks the
# layers (or none), and the check must fail on exactly those.
#   tests/layers/catches.sh CHECK_LAYERS_SCRIPT
set -uo pipefail
check="$1"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fails=0

# case NAME WANT(pass|fail) FILE LINE: a tree with one header per folder, FILE gets LINE.
case_() {
  local name=$1 want=$2 file=$3 line=$4 tree="$work/$1"
  mkdir -p "$tree"
  for d in app screens services round levels core platform platform/sdl; do
    mkdir -p "$tree/$d"; : > "$tree/$d/X.h"
  done
  mkdir -p "$tree/$(dirname "$file")"; printf '%s\n' "$line" >> "$tree/$file"
  if bash "$check" "$tree" > "$work/$name.out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "$name: wanted $want, got $got:"; cat "$work/$name.out"; fails=1
  fi
}

case_ downward            pass screens/A.cpp     '#include "services/X.h"'
case_ own-folder          pass services/A.cpp    '#include "X.h"'
case_ service-to-screen   fail services/A.cpp    '#include "screens/X.h"'
case_ relative-upward     fail services/A.cpp    '#include "../screens/X.h"'
case_ rules-to-screen     fail round/A.cpp       '#include "screens/X.h"'
case_ rules-sideways-up   fail levels/A.cpp      '#include "round/X.h"'
case_ engine-to-backend   fail platform/A.cpp    '#include "platform/sdl/X.h"'
case_ screen-to-backend   fail screens/A.cpp     '#include "platform/sdl/X.h"'
case_ backend-to-rules    fail platform/sdl/A.cpp '#include "core/X.h"'
case_ sdl-in-the-rules    fail round/A.cpp       '#include <SDL.h>'
case_ sdl-in-a-backend    pass platform/sdl/A.cpp '#include <SDL.h>'
case_ regex               fail core/A.cpp        '#include <regex>'
case_ unknown-folder      fail gadgets/A.cpp     '#include "core/X.h"'

[ $fails -eq 0 ] && echo "check-layers: every broken include in the fixtures is caught"
exit $fails
