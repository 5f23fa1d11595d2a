#!/usr/bin/env bash
# Runs the built program in a window on a desktop of its own (a virtual
# display with the openbox window manager and a Wine prefix and wineserver of
# its own) and presses its display keys with xdotool, as a user does, judging
# it by screenshots from outside:
#   1. F1 shows the frame statistics in the bottom-left corner; F1 again
#      hides them and the picture is the one before.
#   2. F12 twice writes two PNGs of the back buffer into screenshots/; with a
#      file in the folder's place, F12 shows one "No Screenshot" box and the
#      program goes on.
#   3. Alt+Enter goes to full screen (the screen's size, the scene in its
#      place) and back (the window's size and place as before, the same
#      picture); Alt alone in full screen leaves the keys to the program, so
#      that a held D still swings the camera.
#   4. 20 switches in a row: the process's resident memory and open file
#      descriptors before and after, printed, with no growth of descriptors.
# It ends with exit code 0 after WM_CLOSE.
#
# usage: program-display-keys-run.sh WINE64 EXE CLOSER DATA WORK PREFIX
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

cleanup() {
  local pid
  for pid in $program_pid $openbox_pid; do kill "$pid" 2>/dev/null; done
  stop_all
}
trap cleanup EXIT

start_desktop "$work/openbox.log" || fail "no display with openbox (see $work/openbox.log)"
start_wine "$prefix"
[[ -n $started_wineserver ]] || fail "no wineserver for $prefix"

check() {  # awk-condition message
  awk "BEGIN { exit !($1) }" || fail "$2"
}
press() {  # key...: to the program's window, activated first
  xdotool windowactivate --sync "$window" key --clearmodifiers "$@" || fail "cannot press $*"
}
geometry() {  # the window's "x y width height" as the X server has it
  xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
screen_size() { xdpyinfo | awk '/dimensions:/ { print $2 }' | tr x ' '; }
root_shot() { import -window root "$work/$1.png" || fail "no screenshot $1"; }
# The share of the window's bottom-left quarter that differs between two shots.
corner_change() {  # image image
  convert "$work/$1.png" "$work/$2.png" -gravity southwest -crop 60%x25%+0+0 +repage \
    -compose difference -composite -colorspace gray -threshold 10% -format "%[fx:mean]" info:
}
resident() {  # "kilobytes descriptors" of the program's process
  echo "$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status") $(ls "/proc/$program_pid/fd" | wc -l)"
}
wait_for_files() {  # count: PNGs in screenshots/ within 20 s
  for _ in $(seq 1 100); do
    (( $(ls screenshots/*.png 2>/dev/null | wc -l) >= $1 )) && return 0
    sleep 0.2
  done
  return 1
}

printf 'width = 640\nheight = 480\n' >settings.ini
cp settings.ini settings.before
launch_program "$work" "$exe" "$work/program.log"
wait_for_window || fail "$program_problem"
window=$program_window
sleep 2
shot_when_drawn start
no_message_boxes
read -r start_x start_y start_w start_h < <(geometry)
echo "window at $start_x,$start_y, $start_w by $start_h"

# 1. F1, F1
press F1
sleep 1
shot stats
press F1
sleep 1
shot hidden
shown=$(corner_change start stats)
hidden=$(difference start hidden)
echo "F1: the bottom-left corner changed by $shown; F1 again: difference $hidden"
check "$shown > 0.01" "F1 showed no statistics in the bottom-left corner"
check "$hidden < 0.01" "F1 again did not hide the statistics"

# 2. F12 twice, then with a file in the folder's place
press F12
wait_for_files 1 || fail "F12 wrote no screenshot"
press F12
wait_for_files 2 || fail "the second F12 wrote no second screenshot"
ls screenshots
for png in screenshots/*.png; do
  [[ $(basename "$png") =~ ^MyGame-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] || fail "odd name $png"
  [[ $(identify -format '%m %w %h' "$png") == "PNG 640 480" ]] || fail "$png is not a 640 by 480 PNG"
done
cp "$(ls screenshots/*.png | head -n1)" "$work/file.png"
read -r share_l _ < <(orange_stats file left)
read -r share_r _ < <(orange_stats file right)
check "$share_l > 0.01 && $share_r > 0.01" "the screenshot does not show the cats"
mv screenshots screenshots.taken && : >screenshots
press F12
box=""
for _ in $(seq 1 50); do
  box=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^No Screenshot$' 2>/dev/null |
        head -n1)
  [[ -n $box ]] && break
  sleep 0.2
done
[[ -n $box ]] || fail "a screenshot into a file's place showed no box"
xdotool windowactivate --sync "$box" key Return || fail "cannot close the box"
sleep 2
(( $(xdotool search --all --onlyvisible --pid "$program_pid" --name '^No Screenshot$' 2>/dev/null |
     wc -l) == 0 )) || fail "more than one box, or it stayed"
rm -f screenshots
shot after-box
check "$(difference start after-box) < 0.01" "after the box the program does not draw its scene"

# 3. Alt+Enter there and back; Alt alone in full screen
read -r screen_w screen_h < <(screen_size)
press alt+Return
sleep 2
read -r full_x full_y full_w full_h < <(geometry)
echo "full screen: window at $full_x,$full_y, $full_w by $full_h (screen $screen_w by $screen_h)"
[[ "$full_x $full_y $full_w $full_h" == "0 0 $screen_w $screen_h" ]] ||
  fail "Alt+Enter did not cover the screen"
root_shot full
read -r share_l col_l < <(orange_stats full left)
read -r share_r col_r < <(orange_stats full right)
check "$share_l > 0.005 && $share_r > 0.005 && $col_l < 0.45 && $col_r > 0.55" \
  "in full screen the cats do not stand on both sides"
press alt+Return
sleep 2
read -r back_x back_y back_w back_h < <(geometry)
echo "back: window at $back_x,$back_y, $back_w by $back_h"
[[ "$back_x $back_y $back_w $back_h" == "$start_x $start_y $start_w $start_h" ]] ||
  fail "back from full screen the window is not where and how large it was"
shot back
check "$(difference start back) < 0.01" "back in the window the picture is not the one before"

press alt+Return
sleep 2
press alt
xdotool windowactivate --sync "$window" keydown d && sleep 1 && xdotool windowactivate "$window" keyup d ||
  fail "cannot hold D"
sleep 0.5
root_shot full-after-d
read -r d_share_l d_col_l < <(orange_stats full-after-d left)
echo "left cat column in full screen: $col_l, after Alt alone and D held: $d_col_l"
check "$d_col_l > $col_l + 0.015" "after Alt alone in full screen D did not move the camera"
press alt+Return
sleep 2

# 4. 20 switches in a row
read -r rss_before fds_before < <(resident)
for _ in $(seq 1 20); do
  press alt+Return
  sleep 0.5
done
sleep 2
read -r rss_after fds_after < <(resident)
read -r end_x end_y end_w end_h < <(geometry)
echo "20 switches: resident $rss_before kB -> $rss_after kB, descriptors $fds_before -> $fds_after"
[[ "$end_x $end_y $end_w $end_h" == "$start_x $start_y $start_w $start_h" ]] ||
  fail "after 20 switches the window is not as it was"
check "$fds_after <= $fds_before" "the switches left file descriptors open"
check "$rss_after - $rss_before < 16384" "the switches grew the resident memory by 16 MB or more"
cmp -s settings.ini settings.before || fail "settings.ini changed"
no_message_boxes

close_program || fail "$program_problem"
[[ $program_exit == 0 ]] || fail "exit code $program_exit after WM_CLOSE, expected 0"
echo "PASS: screenshots in $work"
