#!/bin/sh
# Runs the sweep from a fresh application folder (the core keeps its
# accounts and settings beside the program), without a display.
set -u
program=$1
libs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$program" "$work/"
mkdir -p "$work/tmp"
QT_QPA_PLATFORM=offscreen KESSA_TEST_TMP="$work/tmp" \
    LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$work/$(basename "$program")"
