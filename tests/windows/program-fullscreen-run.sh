#!/usr/bin/env bash
# Runs the built program in full screen on a desktop of its own (a virtual
# display with the openbox window manager, which gives focus and activation
# as a desktop has them, and a Wine prefix and wineserver of its own) and
# judges it by screenshots of the whole screen:
#   1. `fullscreen = true` alone: the ground and both cats in their usual
#      places; another window (Wine's notepad) takes the focus and the screen;
#      activated again, the program draws the same picture as before, and a
#      held D then swings the camera as usual.
#   2. `fullscreen = true` with `width = 100` and `height = 1000`: the same
#      picture as the first, for in full screen the display's size counts.
# Each run ends with exit code 0 after WM_CLOSE.
#
# usage: program-fullscreen-run.sh WINE64 EXE CLOSER DATA WORK PREFIX
#   WINE64  Wine's wine64;  EXE  MyGame.exe;  CLOSER  close-game-window.exe
#   DATA    the data/ folder to copy;  WORK  a folder for this run
#   PREFIX  the Wine prefix of these runs, made on first use and kept
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/lib.sh"
. "$here/screenshot-measures.sh"
wine64=$1 exe=$2 program_closer=$3 data=$4 work=$5 prefix=$6
wine_bin=$(dirname "$wine64") wine_runner=$wine64

fail() { echo "FAIL: $*"; exit 1; }
command -v openbox >/dev/null || fail "no openbox: run scripts/setup"

rm -rf "$work" && mkdir -p "$work" && cp -r "$data" "$work/data" || fail "cannot prepare $work"
cd "$work" || exit 1

notepad=""
cleanup() {
  local pid
  for pid in $program_pid $notepad $openbox_pid; do kill "$pid" 2>/dev/null; done
  stop_all
}
trap cleanup EXIT

# The display of the test run has no window manager, and the other tests
# rely on its bare window geometry: this one gets its own.
start_desktop "$work/openbox.log" || fail "no display with openbox (see $work/openbox.log)"

# One wineserver serves one display well: programs of one server on two X
# displays trade window ids that the other display does not know (seen: an X
# BadWindow error that ends the program at start). So this run has its own
# prefix and server, which also keeps its held key from the other tests.
start_wine "$prefix"
[[ -n $started_wineserver ]] || fail "no wineserver for $prefix"

window=""
start_program() {  # name settings
  printf '%b' "$2" >settings.ini
  launch_program "$work" "$exe" "$work/$1.log"
  wait_for_window || fail "$1: $program_problem"
  window=$program_window
  sleep 2
}

stop_program() {  # name
  close_program || fail "$1: $program_problem"
  [[ $program_exit == 0 ]] || fail "$1: exit code $program_exit after WM_CLOSE, expected 0"
}

# At half size: the measures go pixel by pixel, and a quarter of the pixels
# tell the same.
shot() { import -window root -resize 50% "$work/$1.png" || fail "no screenshot $1"; }

check() {  # awk-condition message
  awk "BEGIN { exit !($1) }" || fail "$2"
}

# The share of the lower half that is not black: all of it is ground.
ground_bottom() {
  convert "$work/$1.png" -gravity south -crop 100%x50%+0+0 +repage -colorspace gray \
    -threshold 4% -format "%[fx:mean]" info:
}

check_scene() {  # image
  local share_l col_l share_r col_r ground
  read -r share_l col_l < <(orange_stats "$1" left)
  read -r share_r col_r < <(orange_stats "$1" right)
  ground=$(ground_bottom "$1")
  echo "$1: ground in the lower half $ground, cats (share, column) L $share_l $col_l R $share_r $col_r"
  check "$ground > 0.9" "$1: the lower half is not ground"
  check "$share_l > 0.005 && $share_r > 0.005" "$1: no cat on one side"
  check "$col_l < 0.45 && $col_r > 0.55" "$1: the cats do not stand on both sides of the centre"
}

start_program alone 'fullscreen = true\n'
shot_when_drawn alone-start
check_scene alone-start

"$wine64" notepad >"$work/notepad.log" 2>&1 &
notepad=$!
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name 'Notepad' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 2
shot alone-away
away=$(difference alone-start alone-away)
echo "notepad over the program: difference $away"
check "$away > 0.2" "another window did not take the screen from the full-screen program"

xdotool windowactivate "$window" || fail "cannot activate the program's window"
sleep 2
shot alone-back
back=$(difference alone-start alone-back)
echo "activated again: difference $back"
check "$back < 0.02" "activated again, the program does not draw its scene"

xdotool windowactivate "$window" keydown d && sleep 1 && xdotool windowactivate "$window" keyup d ||
  fail "cannot hold D"
sleep 0.5
shot alone-after-d
read -r start_share_l start_col_l < <(orange_stats alone-start left)
read -r d_share_l d_col_l < <(orange_stats alone-after-d left)
echo "left cat column: start $start_col_l, after D $d_col_l"
check "$d_col_l > $start_col_l + 0.015" "after the focus came back, holding D did not move the camera"
kill "$notepad" 2>/dev/null
wait "$notepad" 2>/dev/null
notepad=""
stop_program alone

start_program sized 'fullscreen = true\nwidth = 100\nheight = 1000\n'
shot_when_drawn sized-start
check_scene sized-start
sized=$(difference alone-start sized-start)
echo "width 100, height 1000 against the settings-free run: difference $sized"
check "$sized < 0.02" "the configured size changes the full-screen picture"
stop_program sized
echo "PASS: screenshots in $work"
