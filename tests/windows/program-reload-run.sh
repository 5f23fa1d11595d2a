#!/usr/bin/env bash
# Runs the built program as a content maker does, with a settings.ini that
# holds only reload = true, and judges it from outside by screenshots: its
# window and first picture are those of a run at an explicit 640 by 480;
# the cat material's colour changed, the stone texture replaced by one of
# another colour, the cat mesh replaced by the box, and the mesh pixel
# shader replaced by one that draws flat green each show on screen while it
# runs, without a message; WM_CLOSE then ends it with exit code 0. A second
# run without the setting shows the same edit nothing.
#
# usage: program-reload-run.sh RUNNER EXE CLOSER DATA FIXTURES WORK
#   RUNNER    runs a Windows program (the build's wine-emulator.sh)
#   EXE       MyGame.exe;  CLOSER  close-game-window.exe
#   DATA      the data/ folder to copy;  FIXTURES  tests/fixtures/reload
#   WORK      a folder for this run
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/lib.sh"
wine_runner=$1 exe=$2 program_closer=$3 data=$4 fixtures=$5 work=$6

fail() { echo "FAIL: $*"; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run under scripts/test"

# A change is looked for in screenshots for this long. An idle machine shows
# it within a tenth of a second of the save (the benchmark's delay figure);
# a machine loaded by a parallel test run may take longer, which says nothing
# about the program.
shown_within=5

. "$here/screenshot-measures.sh"

cleanup() { [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null; }
trap cleanup EXIT

start() {  # SETTINGS
  rm -rf "$work" && mkdir -p "$work" && cp -r "$data" "$work/data" || fail "cannot prepare $work"
  printf '%s' "$1" >"$work/settings.ini"
  launch_program "$work" "$exe" "$work/program.log"
  wait_for_window || fail "$program_problem"
  window=$program_window
  sleep 2
}

# Screenshots until one differs from BEFORE; prints the seconds it took.
changed_shot() {  # NAME BEFORE
  local start now d
  start=$(date +%s.%N)
  while :; do
    shot "$1"
    d=$(difference "$1" "$2")
    awk -v d="$d" 'BEGIN { exit !(d > 0.01) }' && break
    now=$(date +%s.%N)
    awk -v s="$start" -v n="$now" -v w="$shown_within" 'BEGIN { exit !(n - s > w) }' &&
      fail "$1: no change on screen within $shown_within s (difference $d)"
    sleep 0.1
  done
  now=$(date +%s.%N)
  awk -v s="$start" -v n="$now" -v d="$d" -v name="$1" \
    'BEGIN { printf "%s: shown after %.2f s (difference %.3f)\n", name, n - s, d }'
}

# The mean of a channel over the ground in front of the camera.
ground() {  # IMAGE r|g|b
  convert "$work/$1.png" -gravity south -crop 20%x10%+0+0 +repage -format "%[fx:mean.$2]" info:
}

close_and_check() {
  close_program || fail "$program_problem"
  [[ $program_exit == 0 ]] || fail "exit code $program_exit after WM_CLOSE, expected 0"
}

check() {  # awk-condition message
  awk "BEGIN { exit !($1) }" || fail "$2"
}

# The cat's material is loaded last at start-up, so its colour is the one
# that every mesh is drawn with.
red_cat='return {
  vs_path = "data/MeshVertexShader.shd",
  ps_path = "data/MeshFragmentShader.shd",
  texture = "data/fur.dds",
  sampler = "g_diffuse_sampler",
  color = {255, 64, 64},
}
'

# With reload = true, each edit shows. The settings file is the one line a
# content maker writes first: the size then takes its defaults, 640 by 480.
start $'reload = true\n'
no_message_boxes
shot_when_drawn start
one_line_size=$(identify -format '%wx%h' "$work/start.png")
cp "$work/start.png" "$work.one-line-start.png"
printf '%s' "$red_cat" >"$work/data/cat.mat.lua"
changed_shot colour start
check "$(ground colour g) < $(ground start g) * 0.5" "the new colour did not take the green out of the ground"
cp "$work/data/wood.dds" "$work/data/stone.dds"
changed_shot texture colour
cp "$work/data/cube.mesh" "$work/data/cat.mesh"
changed_shot mesh texture
cp "$fixtures/FlatGreenFragmentShader.shd" "$work/data/MeshFragmentShader.shd"
changed_shot shader mesh
check "$(ground shader g) > 0.9 && $(ground shader r) < 0.1" "the ground is not the shader's flat green"
no_message_boxes
close_and_check

# Without it, the same edit shows nothing. The first picture is the one
# line's: the same window size and the same scene.
start $'width = 640\nheight = 480\n'
shot_when_drawn off-start
size=$(identify -format '%wx%h' "$work/off-start.png")
[[ $size == "$one_line_size" ]] ||
  fail "the window of a settings.ini with only reload = true is $one_line_size, not $size as at 640 by 480"
cp "$work.one-line-start.png" "$work/one-line-start.png"
d=$(difference one-line-start off-start)
check "$d < 0.002" "the one-line settings.ini does not show the scene of 640 by 480 (difference $d)"
printf '%s' "$red_cat" >"$work/data/cat.mat.lua"
sleep 1.5
shot off-after
d=$(difference off-after off-start)
check "$d < 0.002" "without reload = true the edit changed the picture (difference $d)"
no_message_boxes
close_and_check
trap - EXIT
echo "PASS: screenshots in $work"
