#!/bin/sh
# Runs a test program from a fresh application folder of its own (the core
# keeps its accounts and settings beside the program) that sees the build's
# skins, and the entries of the build folder named in KESSA_FRESH_LINKS. The
# program starts its own Xvfb, or runs headless when QT_QPA_PLATFORM is
# offscreen.
# Usage: run_fresh.sh <program> <library folder> [test arguments]
set -u
program=$1
libs=$2
shift 2
if [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# A hard link where it can (the sanitised program is large).
ln "$program" "$work/" 2>/dev/null || cp "$program" "$work/"
[ -d "$libs/skin" ] && ln -s "$libs/skin" "$work/skin"
for entry in ${KESSA_FRESH_LINKS:-}; do
  [ -e "$libs/$entry" ] && ln -s "$libs/$entry" "$work/$entry"
done
# Temporary files (the single-instance guard's keys among them) in a folder
# of the run's own, when asked.
[ -n "${KESSA_FRESH_TMPDIR:-}" ] && export TMPDIR="$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$work/$(basename "$program")" "$@"
