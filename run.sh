#!/usr/bin/env bash
# Installs what is missing, builds and starts Norla.
# KESSA_JOBS sets the number of build jobs (default: the number of
# processors), e.g. KESSA_JOBS=4 ./run.sh on a shared machine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESSA_BUILD_TESTS=OFF -DKESSA_BUILD_BENCH=OFF >/dev/null
cmake --build build --parallel "${KESSA_JOBS:-$(nproc)}" --target Norla Calendo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display; starting Norla off screen"
  export QT_QPA_PLATFORM=offscreen
fi
exec build/bin/Norla "$@"
