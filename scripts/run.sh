#!/usr/bin/env bash
# Installs what is missing, builds the instrument, installs the VST3 bundle into ~/.vst3 and
# starts the stand-alone program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_TESTS=OFF -DVORNA_BENCH=OFF
cmake --build build-release --parallel "$(nproc)" --target Vorna_VST3 Vorna_Standalone

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/VORNA.vst3"
cp -R build-release/Vorna_artefacts/Release/VST3/VORNA.vst3 "$HOME/.vst3/"
# The web editor's view program travels inside the bundle, beside the plug-in's library.
if [ ! -x "$HOME/.vst3/VORNA.vst3/Contents/x86_64-linux/vorna_netzansicht" ]; then
  echo "The bundle lacks its web view program (Contents/x86_64-linux/vorna_netzansicht)" >&2
  exit 1
fi
echo "VST3 installed to $HOME/.vst3/VORNA.vst3"

exec build-release/Vorna_artefacts/Release/Standalone/VORNA "$@"
