#!/usr/bin/env bash
# The test command (CI runs exactly this):
#   1. scripts/setup.sh installs the build and test packages that are missing;
#   2. builds build-asan/ (Debug, AddressSanitizer and UndefinedBehaviorSanitizer,
#      GUI and benchmarks included) and runs every ctest test there;
#   3. builds build-tsan/ (Debug, ThreadSanitizer, the GUI library but not the
#      programs, no benchmarks) and runs the tests labelled "tsan" there, with
#      half the jobs.
# It stops at the first step that fails. The benchmarks are built but not run.
#   ./test.sh                 everything
#   ./test.sh -R <regex>      only the tests whose name matches (both trees);
#                             any other ctest option is passed on the same way
# KESSA_JOBS sets the number of build and test jobs (default: the number of
# processors), e.g. KESSA_JOBS=4 ./test.sh on a shared machine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

jobs="${KESSA_JOBS:-$(nproc)}"
. tests/sanitizers.env

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESSA_SANITIZE=address >/dev/null
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "$@"

# The ThreadSanitizer tree only builds what the labelled tests need.
if grep -rqs 'LABELS.*tsan' tests; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESSA_SANITIZE=thread \
        -DKESSA_BUILD_GUI=OFF -DKESSA_BUILD_FRAME=ON -DKESSA_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan --parallel "$jobs"
  # ThreadSanitizer slows every thread several times over; half the jobs keep
  # the simulated devices' timing within the tests' bounds.
  ctest --test-dir build-tsan --output-on-failure --parallel "$(( (jobs + 1) / 2 ))" -L tsan "$@"
fi
