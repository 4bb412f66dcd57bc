#!/usr/bin/env bash
# Installs what building and testing VORNA! needs, from Debian's packages only.
# Idempotent: does nothing when every package is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source
  libflac-dev libvorbis-dev libogg-dev libmpg123-dev
  librubberband-dev
  libboost1.81-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-apps libxtst6
  clang-14 libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.0-dev libasound2-dev libjack-jackd2-dev
  libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  chromium librsvg2-bin webp
  # the locale sources a test generates a decimal-comma locale from (without root)
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "This script is not running as root and sudo is not installed. Either run it as root" >&2
    echo "(su -c scripts/install-deps.sh), or install the packages as root yourself:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
