#!/usr/bin/env bash
# Installs the Debian packages Lumetra needs to build, run and test, when missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libgl-dev libx11-dev libxtst-dev libcanberra-dev
  libgtest-dev libgmock-dev
  xvfb xauth openbox imagemagick poppler-utils xdotool time desktop-file-utils
  xdg-utils shared-mime-info libglib2.0-bin
  lcov neovim git patch locales
  wine64
  fonts-liberation fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
