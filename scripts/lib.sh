# Shared by the scripts and the end-to-end tests: paths, configuring, a
# virtual display with one wineserver for the Windows programs, and the
# program launcher.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine_bin=/usr/lib/wine
jobs=$(nproc 2>/dev/null || echo 2)
# Warnings fail the build in CI; locally they are shown.
werror=$([[ ${CI:-} == true ]] && echo ON || echo OFF)

configure_and_build() {  # preset...
  local preset
  for preset in "$@"; do
    cmake --preset "$preset" -S "$root" -DMYGAME_WARNINGS_AS_ERRORS="$werror" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
  done
}

xvfb_pid=""
started_wineserver=""
start_display() {  # starts Xvfb on a free display and exports DISPLAY
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  local number
  read -r number <"$fifo" || { rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$number"
}

# A display of its own with the openbox window manager, which gives focus and
# activation as a desktop has them (start_display, then openbox); sets
# openbox_pid. Other X servers of the machine may start at the same moment
# and meet this one on a display number, which leaves openbox without a
# display: the start alone is then tried again on a new display, twice.
openbox_pid=""
start_desktop() {  # LOG
  local attempt
  for attempt in 1 2 3; do
    start_display || return 1
    openbox >"$1" 2>&1 &
    openbox_pid=$!
    for _ in $(seq 1 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$openbox_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill "$openbox_pid" "$xvfb_pid" 2>/dev/null
    openbox_pid="" xvfb_pid=""
  done
  return 1
}

start_wine() {  # [PREFIX] (default: the windows build folder's); one server for the whole run
  export WINEPREFIX="${1:-$root/build/windows/wineprefix}"
  # Quiet unless a channel is asked for (WINEDEBUG=+d3d9 traces the device).
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine names files on disk in the locale's encoding: in UTF-8, every name
  # that a content file gives (猫, кошка, été) has one.
  export LANG=C.UTF-8
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    "$wine_bin/wine64" wineboot --init >/dev/null 2>&1 || true
    "$wine_bin/wineserver" -w
  fi
  # A server that already runs for this prefix (another run's) is used as it is.
  if "$wine_bin/wineserver" -p 2>/dev/null; then
    started_wineserver=1
  fi
  # Wine's helper processes (services, the desktop) start with the first
  # program and outlive it; started here, they hold no test's output pipe.
  # A program that crashes ends at once instead of waiting in a crash dialog.
  "$wine_bin/wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
    /d 0 /f >/dev/null 2>&1 </dev/null || true
}

stop_all() {
  if [[ -n $started_wineserver ]]; then "$wine_bin/wineserver" -k 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

# The program launcher: a Windows program started under Wine from a working
# folder, its window found, closed as the Close box would close it, and its
# exit code. wine_runner runs a Windows program: wine64 in start_wine's
# environment, or the build's wine-emulator.sh, which brings its own prefix.
wine_runner="$wine_bin/wine64"
program_closer="$root/build/windows/testsupport/close-game-window.exe"
program_pid="" program_window="" program_exit="" program_problem=""

run_program() {  # FOLDER EXE: runs EXE in FOLDER in the foreground; its exit code
  (cd "$1" && exec "$wine_runner" "$2")
}

launch_program() {  # FOLDER EXE [LOG]: starts EXE in FOLDER in the background; sets program_pid
  if [[ -n ${3:-} ]]; then
    (cd "$1" && exec "$wine_runner" "$2") >"$3" 2>&1 &
  else
    (cd "$1" && exec "$wine_runner" "$2") &
  fi
  program_pid=$!
}

# Sets program_window to the launched program's visible "My Game Window"
# within 30 s. False, with program_problem, when the program ends first or
# the window does not show.
wait_for_window() {
  program_window=""
  for _ in $(seq 1 150); do
    program_window=$(xdotool search --all --onlyvisible --pid "$program_pid" \
      --name '^My Game Window$' 2>/dev/null | head -n1 || true)
    [[ -n $program_window ]] && return 0
    if ! kill -0 "$program_pid" 2>/dev/null; then
      program_problem="the program ended before its window showed"
      return 1
    fi
    sleep 0.2
  done
  program_problem='no window "My Game Window"'
  return 1
}

# Waits for the launched program to end, however long it takes; sets
# program_exit to its exit code as wine64 gives it.
wait_for_program() {
  program_exit=0
  wait "$program_pid" || program_exit=$?
  program_pid=""
}

# Posts WM_CLOSE to the program's window (program_closer) and waits up to
# 30 s for the launched program to end, then as wait_for_program. False, with
# program_problem, when there is no window to close or the program outlives
# the wait; the program is then still program_pid.
close_program() {
  if ! "$wine_runner" "$program_closer" >/dev/null 2>&1; then
    program_problem="close-game-window found no window"
    return 1
  fi
  for _ in $(seq 1 150); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    program_problem="the program did not end within 30 s of WM_CLOSE"
    return 1
  fi
  wait_for_program
}
