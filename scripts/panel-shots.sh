#!/usr/bin/env bash
# Every panel and card of the game as drawn, at the sizes players meet: a 4:3
# tablet, a full-HD monitor, an ultra-wide phone in a window and the phone page's
# 844x390. Each picture comes from a fresh data folder and a short automation
# script, played in a real window under Xvfb (the desktop services, so the
# purchase, rating and sharing cards are there too); one contact sheet per size
# and one of all sizes are made with ImageMagick's montage.
#
# usage: scripts/panel-shots.sh [OUT_DIR] [GAME] [LANG]
#   OUT_DIR  where the pictures go (default build/panel-shots)
#   GAME     the game's program (default build/default/src/twinkiss)
#   LANG     the game's language (--lang), as de or ja; the system's when not given
# PANEL_SIZES="1920x1080 844x390" takes fewer sizes.
# PANEL_BEFORE=DIR, an earlier run's OUT_DIR, adds a sheet per size of each picture
# before and after, side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-build/panel-shots}")
GAME=$(realpath "${2:-build/default/src/twinkiss}")
read -r -a SIZES <<<"${PANEL_SIZES:-1024x768 1920x1080 2520x1080 844x390}"
LANG_ARGS=()
[ -n "${3:-}" ] && LANG_ARGS=(--lang "$3")
BEFORE=${PANEL_BEFORE:+$(realpath "$PANEL_BEFORE")}
for tool in xvfb-run montage; do
  command -v "$tool" >/dev/null || { echo "panel-shots: $tool is missing (scripts/bootstrap.sh installs it)" >&2; exit 2; }
done
[ -x "$GAME" ] || { echo "panel-shots: no game at $GAME (build it first)" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

ACCEPT=$'frames 1\nclick AcceptToggle\nclick AcceptButton\nwait 0.3'
PLAY=$'click PlayButton\nwait 1.1'
LEVEL1_LINE='draw -1.39,0.54 -1.16,0.435 -0.93,0.33 -0.695,0.22 -0.46,0.11 -0.23,0.005 0.0,-0.1 0.23,0.005 0.46,0.11 0.695,0.22 0.93,0.33 1.115,0.415 1.3,0.5'
PROGRESS=$'set pref levelMax 12\nset pref scoreMax1 972\nset pref scoreMax2 990\nset pref scoreMax3 940\nset pref scoreMax4 975\nset pref scoreMax5 961\nset pref scoreMax6 930\nset pref scoreMax7 971\nset pref scoreMax8 961\nset pref scoreMax9 985\nset pref scoreMax10 955\nset pref scoreMax11 990\nset pref coinsNum 140'

# name|script (\n between lines); the screenshot line is added at the end.
SHOTS=(
  "01-policy|frames 20"
  "02-start|$ACCEPT"
  "03-level1|$ACCEPT"$'\n'"$PLAY"$'\nwait 1'
  "04-line|$ACCEPT"$'\n'"$PLAY"$'\n'"$LEVEL1_LINE"
  "05-win-sequence|$ACCEPT"$'\n'"$PLAY"$'\n'"$LEVEL1_LINE"$'\nclick StartButton\nwait 2.9'
  "06-result|$ACCEPT"$'\n'"$PLAY"$'\n'"$LEVEL1_LINE"$'\nclick StartButton\nwait 5'
  "07-loss-overlay|$ACCEPT"$'\n'"$PLAY"$'\ncall LevelRoot ShowLevelChosed 2\nframes 2\ndraw 2.4,-1.8 2.5,-1.8 2.6,-1.8\nclick StartButton\nwait 1.75'
  "08-loss-marker|$ACCEPT"$'\n'"$PLAY"$'\ncall LevelRoot ShowLevelChosed 2\nframes 2\ndraw 2.4,-1.8 2.5,-1.8 2.6,-1.8\nclick StartButton\nwait 3.5'
  "09-menu|$ACCEPT"$'\n'"$PROGRESS"$'\nclick LevelsButton\nwait 0.6'
  "10-menu-page2|$ACCEPT"$'\n'"$PROGRESS"$'\nclick LevelsButton\nwait 0.6\nclick Button(31-60)\nwait 0.3'
  "11-shop|$ACCEPT"$'\n'"$PROGRESS"$'\nclick ShopButton\nwait 0.6'
  "12-shop-next|$ACCEPT"$'\n'"$PROGRESS"$'\nclick ShopButton\nwait 0.6\nclick NextBGButton\nwait 0.3'
  "13-settings|$ACCEPT"$'\nclick StartSetButton\nwait 0.4'
  "14-data|$ACCEPT"$'\nclick StartSetButton\nwait 0.4\nclick PrivacyButton\nwait 0.4'
  "15-game-data|$ACCEPT"$'\nclick StartSetButton\nwait 0.4\nclick PrivacyButton\nwait 0.4\nclick GameDataButton\nwait 0.4'
  "16-buy-card|$ACCEPT"$'\nclick StartSetButton\nwait 0.4\nclick AdsClearButton\nwait 0.6'
  "17-rate-card|$ACCEPT"$'\nclick StartSetButton\nwait 0.4\nclick RateButton\nwait 0.6'
  "18-share-toast|$ACCEPT"$'\n'"$PLAY"$'\n'"$LEVEL1_LINE"$'\nclick StartButton\nwait 7\nclick ClickButton:Home\nwait 1.2\nclick StartSetButton\nwait 0.4\nclick ShareButton\nwait 0.8'
  "19-coins-offer|$ACCEPT"$'\n'"$PLAY"$'\ncall UIController RewardCoinsPanelActiveSet\nwait 0.5'
  "20-skip-offer|$ACCEPT"$'\n'"$PLAY"$'\ncall UIController RewardSkipPanelActiveSet\nwait 0.5'
  "21-skip-in-bar|$ACCEPT"$'\n'"$PLAY"$'\ncall LevelRoot ShowLevelChosed 12\nframes 2\ncall UIController ShowOrNotAdSkipBtn false\ncall UIController ShowOrNotAdSkipBtn false\ncall UIController ShowOrNotAdSkipBtn false\ncall UIController ShowOrNotAdSkipBtn false\ncall UIController ShowOrNotAdSkipBtn false\nwait 0.3'
  "22-arrows|$ACCEPT"$'\n'"$PLAY"$'\ncall LevelRoot ShowLevelChosed 61\nframes 2\ndraw -3,0.3 -2,0.3 -1,0.3 0,0.3 1,0.3 2,0.3 3,0.3\nwait 0.3'
  "23-level-code-card|frames 20|--level-code nonsense"
  "24-editor|$ACCEPT"$'\ncall LevelEditor Open\nwait 0.5'
  "25-stayed-unhappy|$ACCEPT"$'\n'"$PLAY"$'\ndraw -1.6,0.9 -1.2,0.3 -0.8,-0.2 -0.4,0.3 0,0.9 0.4,0.3 0.8,-0.2 1.2,0.3 1.6,0.9\nclick StartButton\nwait 8'
  "26-coins-fly|$ACCEPT"$'\n'"$PLAY"$'\nset pref coinsNum 60\nframes 8'
)

for size in "${SIZES[@]}"; do
  mkdir -p "$OUT/$size"
  w=${size%x*} h=${size#*x}
  for entry in "${SHOTS[@]}"; do
    name=${entry%%|*}
    body=${entry#*|}
    extra=""
    case "$body" in *"|--"*) extra=${body##*|}; body=${body%|*} ;; esac
    script="$WORK/$name.txt"
    printf '%s\nscreenshot %s\nquit\n' "$body" "$OUT/$size/$name.png" >"$script"
    data="$WORK/data-$size-$name"
    mkdir -p "$data/pictures"
    # shellcheck disable=SC2086 # the extra options are words
    if ! XDG_PICTURES_DIR="$data/pictures" SDL_AUDIODRIVER=dummy timeout 60 \
        xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$GAME" --script "$script" --screen "$size" \
        --data-dir "$data" "${LANG_ARGS[@]}" $extra >"$WORK/$name.log" 2>&1; then
      echo "panel-shots: $size $name: the script failed:" >&2
      grep -v '^ALSA' "$WORK/$name.log" | tail -5 >&2
    fi
  done
  montage -label '%t' -pointsize 14 -geometry 480x+6+6 -tile 4x -background '#dddddd' \
    "$OUT/$size"/*.png "$OUT/sheet-$size.png"
  echo "panel-shots: $OUT/sheet-$size.png"
  if [ -n "$BEFORE" ] && [ -d "$BEFORE/$size" ]; then
    pairs=()
    for entry in "${SHOTS[@]}"; do
      name=${entry%%|*}
      [ -f "$BEFORE/$size/$name.png" ] && pairs+=("$BEFORE/$size/$name.png") || pairs+=("null:")
      pairs+=("$OUT/$size/$name.png")
    done
    montage -label '%t' -pointsize 14 -geometry 480x+6+6 -tile 4x -background '#dddddd' \
      "${pairs[@]}" "$OUT/before-after-$size.png"
    echo "panel-shots: $OUT/before-after-$size.png (before left, after right)"
  fi
done
# All sizes side by side, one row a picture.
rows=()
for entry in "${SHOTS[@]}"; do
  name=${entry%%|*}
  for size in "${SIZES[@]}"; do rows+=("$OUT/$size/$name.png"); done
done
montage -label '%d %t' -pointsize 12 -geometry 240x135+3+3 -tile "${#SIZES[@]}x" -background '#dddddd' \
  "${rows[@]}" "$OUT/sheet-all.png"
echo "panel-shots: $OUT/sheet-all.png"
