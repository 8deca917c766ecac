#!/bin/sh
# Runs a client program under an Xvfb of its own, from a fresh application
# folder (the core keeps its accounts and settings beside the program).
# Exit 77 (skipped) when Xvfb is not installed.
# Usage: run_under_xvfb.sh <program> <library folder>
set -u
program=$1
libs=$2
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display and writes its number to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display <"$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

cp "$program" "$work/"
# Full stacks, so that the suppressions of system libraries match.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
mkdir -p "$work/tmp"
DISPLAY=":$display" KESSA_TEST_TMP="$work/tmp" LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$work/$(basename "$program")"
