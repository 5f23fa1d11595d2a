#!/usr/bin/env bash
# Wine maps the shared user data, a page that every Windows process reads, at
# 0x7ffe0000. Wine's loader is a Linux program linked at a fixed address,
# whose heap the kernel places at random in the gigabyte above it; about one
# start in several thousand, that heap covers the page, and without Wine's
# preloader the program then ends at once, with exit code 1 and no word
# (WINEDEBUG=err+all shows "failed to map the shared user data"). The
# preloader (Debian's wine64-preloader, which scripts/setup installs) takes
# Wine's ranges before anything else is mapped.
#
# Here every start meets that heap: address randomisation is off (setarch -R,
# so the heap starts just above the loader) and a preloaded library grows it
# over the page. The program must start and run all the same.
#
# usage: wine-start-heap-over-shared-data.sh EMULATOR PRELOAD EXE WORK
#   EMULATOR  wine-emulator.sh;  PRELOAD  the heap_over_shared_user_data library
#   EXE       a Windows program that prints its help with --help and exits 0
#   WORK      a folder for this run
set -uo pipefail
emulator=$1 preload=$2 exe=$3 work=$4

fail() { echo "FAIL: $*"; exit 1; }
[[ -f $preload ]] || fail "no $preload: build the host preset first"
rm -rf "$work" && mkdir -p "$work" || fail "cannot prepare $work"

export HEAP_OVER_SHARED_USER_DATA_LOG=$work/heap.log
LD_PRELOAD=$preload setarch -R "$emulator" "$exe" --help >"$work/out.txt" 2>"$work/err.txt"
code=$?
echo "the loader's processes' heaps:"
cat "$work/heap.log" 2>/dev/null
grep -q ': \(grown\|refused\)$' "$work/heap.log" 2>/dev/null ||
  fail "no process had its heap below the shared user data: the test did not take place"
[[ $code == 0 ]] || fail "exit code $code, expected 0 (stderr: $(head -c 300 "$work/err.txt"))"
[[ -s $work/out.txt ]] || fail "the program printed nothing"
echo "the program started and printed its help"
