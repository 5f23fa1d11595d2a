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
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
wine_runner=$1 exe=$2 program_closer=$3 data=$4 work=$5 runs=${6:-12}

fail() { echo "FAIL: $*"; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run under scripts/test"

rm -rf "$work" && mkdir -p "$work" && cp -r "$data" "$work/data" || fail "cannot prepare $work"
cd "$work" || exit 1

cleanup() { [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null; }
trap cleanup EXIT

for run in $(seq 1 "$runs"); do
  launch_program "$work" "$exe" "$work/program-$run.log"
  wait_for_window || fail "run $run: $program_problem"
  sleep 1  # a second of frames, so that shut-down meets a device in use
  close_program || fail "run $run: $program_problem"
  echo "run $run: exit code $program_exit"
  [[ $program_exit == 0 ]] || fail "run $run: exit code $program_exit after WM_CLOSE, expected 0"
done
echo "PASS: $runs runs, each ended with exit code 0"
