#!/usr/bin/env bash
# Starts the built program and closes it with WM_CLOSE a dozen times in a
# row: every run must end by itself with exit code 0. The code is the one
# wine64 hands to the shell, so a process that Wine had to kill at its exit
# (status 137) counts as a failure, though it had already set its exit code
# to 0 for other Windows programs to see.
#
# usage: program-start-close.sh RUNNER EXE CLOSER DATA WORK [RUNS]
#   RUNNER  runs a Windows program (the build's wine-emulator.sh)
#   EXE     MyGame.exe;  CLOSER  close-game-window.exe
#   DATA    the data/ folder to copy;  WORK  a folder for this run
set -uo pipefail
runner=$1 exe=$2 closer=$3 data=$4 work=$5 runs=${6:-12}

fail() { echo "FAIL: $*"; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run under scripts/test"

rm -rf "$work" && mkdir -p "$work" && cp -r "$data" "$work/data" || fail "cannot prepare $work"
cd "$work" || exit 1

program=""
cleanup() { [[ -n $program ]] && kill "$program" 2>/dev/null; }
trap cleanup EXIT

for run in $(seq 1 "$runs"); do
  "$runner" "$exe" >"$work/program-$run.log" 2>&1 &
  program=$!
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --all --onlyvisible --pid "$program" --name '^My Game Window$' 2>/dev/null | head -n1)
    [[ -n $window ]] && break
    kill -0 "$program" 2>/dev/null || fail "run $run: the program ended before its window showed"
    sleep 0.2
  done
  [[ -n $window ]] || fail "run $run: no window \"My Game Window\""
  sleep 1  # a second of frames, so that shut-down meets a device in use
  "$runner" "$closer" >/dev/null 2>&1 || fail "run $run: close-game-window found no window"
  for _ in $(seq 1 150); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$program" 2>/dev/null && fail "run $run: the program did not end within 30 s of WM_CLOSE"
  wait "$program"
  code=$?
  program=""
  echo "run $run: exit code $code"
  [[ $code == 0 ]] || fail "run $run: exit code $code after WM_CLOSE, expected 0"
done
echo "PASS: $runs runs, each ended with exit code 0"
