#!/usr/bin/env bash
# The data folder on a full and on a read-only file system, for real: the game
# starts, plays a level and warns once about the store; what was stored before
# still loads afterwards. Needs root to mount a small tmpfs; exits 77 (skipped)
# where mounting is not allowed.
#   disk-faults.sh TWINKISS_BINARY SOLUTIONS_DIR
set -uo pipefail
bin=$1 solutions=$2
mnt=$(mktemp -d /tmp/twinkiss-disk.XXXXXX)
cleanup() { umount "$mnt" 2>/dev/null; rmdir "$mnt" 2>/dev/null; }
trap cleanup EXIT
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=256k tmpfs "$mnt" 2>/dev/null; then
  echo "skipped: mounting a tmpfs is not allowed here (needs root)"
  exit 77
fi
fail=0
check() { if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi; }
data="$mnt/data"

# Progress made on a healthy disk: level 1 won, level 2 unlocked.
# A fresh data folder first asks for the terms, as for every solution script.
"$bin" --headless --seed 1 --data-dir "$data" --script <(cat "$solutions/accept-policy.txt" "$solutions/level1.txt") >/dev/null 2>&1
check "level 1 won on a healthy disk" '[ $? -eq 0 ]'


expect_level2='call LevelRoot ShowLevelChosed 1
frames 2
expect pref levelMax 2'

run_faulty() { # label
  local out; out=$(mktemp)
  printf "%s\n%s\n" "$expect_level2" "$(sed "/expect pref levelMax/d" "$solutions/level2.txt")" > "$out.script"
  "$bin" --headless --seed 1 --data-dir "$data" --script "$out.script" >"$out" 2>&1
  local code=$?
  check "$1: the game starts, keeps level 2 and wins level 2 (exit $code)" "[ $code -eq 0 ]"
  local warnings; warnings=$(grep -c "preference store: cannot write" "$out")
  check "$1: one warning about the store ($warnings)" "[ $warnings -eq 1 ]"
  check "$1: no crash" '! grep -qi "sanitizer\|segmentation\|terminate" "$out"'
  rm -f "$out" "$out.script"
}

# Full: fill every byte that is left, then play.
dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null
run_faulty "full disk"
rm -f "$mnt/filler"
"$bin" --headless --seed 1 --data-dir "$data" --script <(echo "$expect_level2") >/dev/null 2>&1
check "after the full disk, the store still loads with level 2" '[ $? -eq 0 ]'

# Read-only: the same folder, mounted read-only.
mount -o remount,ro "$mnt"
run_faulty "read-only disk"
mount -o remount,rw "$mnt"
"$bin" --headless --seed 1 --data-dir "$data" --script <(echo "$expect_level2") >/dev/null 2>&1
check "after the read-only disk, the store still loads with level 2" '[ $? -eq 0 ]'
check "no store file was set aside" '! ls "$data" | grep -q "prefs.bin.bad"'

if [ $fail -eq 0 ]; then echo "disk faults: 1 passed, 0 failed"; else echo "disk faults: 0 passed, 1 failed"; fi
exit $fail
