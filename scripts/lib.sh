# Shared by the scripts: paths, configuring, and a virtual display with one
# wineserver for the Windows programs.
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
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}

start_wine() {  # [PREFIX] (default: the windows build folder's); one server for the whole run
  export WINEPREFIX="${1:-$root/build/windows/wineprefix}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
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
