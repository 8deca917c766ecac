#!/bin/sh
# Runs a test program from a fresh application folder of its own (the core
# keeps its accounts and settings beside the program); the program starts
# its own X server.
# Usage: in_fresh_folder.sh <program> <library folder>
set -u
program=$1
libs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$program" "$work/"
mkdir -p "$work/tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
TMPDIR="$work/tmp" KESSA_TEST_TMP="$work/tmp" LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$work/$(basename "$program")"
