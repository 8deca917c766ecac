#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then builds a second tree
# with ThreadSanitizer and runs the tests labelled "tsan" there.
#   ./test.sh                 everything
#   ./test.sh -R <regex>      only the tests whose name matches (both trees)
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

jobs=$(nproc)
. tests/sanitizers.env

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESSA_SANITIZE=address >/dev/null
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "$@"

# The ThreadSanitizer tree only builds what the labelled tests need.
if grep -rqs 'LABELS.*tsan' tests; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESSA_SANITIZE=thread \
        -DKESSA_BUILD_GUI=OFF -DKESSA_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan --parallel "$jobs"
  ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -L tsan "$@"
fi
