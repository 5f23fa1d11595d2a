#!/usr/bin/env bash
# Runs the built program as a user does, on the display of the test run, and
# judges it from outside by screenshots: it starts without a message and shows
# the scene; holding S raises the eye (more ground, seen from above); holding
# D moves it to +x (the scene swings: the far cat comes towards the middle);
# WM_CLOSE ends it with exit code 0.
#
# usage: program-scene-run.sh RUNNER EXE CLOSER DATA WORK
#   RUNNER  runs a Windows program (the build's wine-emulator.sh)
#   EXE     MyGame.exe;  CLOSER  close-game-window.exe
#   DATA    the data/ folder to copy;  WORK  a folder for this run
#           (DATA empty: WORK is the program's own folder, with its data/, and
#           is run in as it stands)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/lib.sh"
wine_runner=$1 exe=$2 program_closer=$3 data=$4 work=$5

fail() { echo "FAIL: $*"; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run under scripts/test"

if [[ -n $data ]]; then
  rm -rf "$work" && mkdir -p "$work" && cp -r "$data" "$work/data" || fail "cannot prepare $work"
fi
cd "$work" || exit 1

launch_program "$work" "$exe" "$work/program.log"
cleanup() { [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null; }
trap cleanup EXIT
wait_for_window || fail "$program_problem"
window=$program_window
. "$here/screenshot-measures.sh"

# Focus again before the release: were the focus elsewhere by then (another
# test's window), the release would not reach Wine and the key would stay down.
hold() {  # key seconds
  xdotool windowfocus "$window" keydown "$1" && sleep "$2" && xdotool windowfocus "$window" keyup "$1"
}

sleep 2
no_message_boxes
shot_when_drawn start
hold s 1 || fail "cannot hold S"
sleep 0.5
shot after-s
hold d 1 || fail "cannot hold D"
sleep 0.5
shot after-d
no_message_boxes

close_program || fail "$program_problem"
trap - EXIT
[[ $program_exit == 0 ]] || fail "exit code $program_exit after WM_CLOSE, expected 0"

read -r start_share_l start_col_l < <(orange_stats start left)
read -r start_share_r start_col_r < <(orange_stats start right)
read -r s_share_l s_col_l < <(orange_stats after-s left)
read -r s_share_r s_col_r < <(orange_stats after-s right)
read -r d_share_l d_col_l < <(orange_stats after-d left)
read -r d_share_r d_col_r < <(orange_stats after-d right)
g_start=$(ground_top start)
g_s=$(ground_top after-s)
echo "ground in the top half: start $g_start, after S $g_s"
echo "cats (share, column): start L $start_share_l $start_col_l R $start_share_r $start_col_r"
echo "                      after S L $s_share_l $s_col_l R $s_share_r $s_col_r"
echo "                      after D L $d_share_l $d_col_l R $d_share_r $d_col_r"

check() {  # awk-condition message
  awk "BEGIN { exit !($1) }" || fail "$2"
}
check "$start_share_l > 0.01 && $start_share_r > 0.01" "the start shows no cat on one side"
check "$start_col_l < 0.45 && $start_col_r > 0.55" "the cats do not stand on both sides of the centre"
check "$g_s > $g_start + 0.15" "holding S did not show more ground from above"
check "$d_col_l > $s_col_l + 0.015" "holding D did not swing the left cat towards the middle"
check "($d_col_r - $d_col_l) < ($s_col_r - $s_col_l) - 0.015" \
  "holding D did not bring the cats closer on screen"
echo "PASS: screenshots in $work"
