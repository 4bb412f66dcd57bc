#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests: once in an optimised build,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"
# The 24-hour offline run ("...Lang") takes about a quarter of an hour on its own core.
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 3600

# The stand-alone start and the 24-hour run need no second pass; everything else runs instrumented.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON -DVORNA_BENCH=OFF
cmake --build build-san --parallel "$jobs" --target vorna_tests
ctest --test-dir build-san --output-on-failure --parallel "$jobs" --timeout 1800 -E '^Standalone\.|Lang$'
