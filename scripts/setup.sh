#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Safe to re-run; runs apt-get update only when something must be installed.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-l10n-tools libqt6sql6-sqlite libqt6opengl6-dev qt6-multimedia-dev
  libtinyxml2-dev libglew-dev libgl-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libx264-dev libx265-dev
  libxcb1-dev libxcb-shm0-dev libxcb-image0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  # XTest, through which the GUI tests send their pointer and key input
  libxtst6
  # a plain window manager, for the tests of full screen under one
  twm
  zbar-tools
  # the font the programs fall back to for Chinese, Japanese and Korean names
  fonts-wqy-zenhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
