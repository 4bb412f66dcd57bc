#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests: once in an optimised build,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded suites under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"

# The 24-hour offline runs ("...Lang") take a quarter of an hour on one core: they run beside
# everything else and are collected at the end.
ctest --test-dir build --output-on-failure --timeout 3600 -R 'Lang$' > build/lang.log 2>&1 &
lang=$!

ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 900 -E 'Lang$'

# The stand-alone start and the long runs need no second pass; everything else runs instrumented.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON -DVORNA_BENCH=OFF
cmake --build build-san --parallel "$jobs" --target vorna_tests
ctest --test-dir build-san --output-on-failure --parallel "$jobs" --timeout 1800 -E '^Standalone\.|Lang$'

# The threaded suites once more under ThreadSanitizer.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DVORNA_BENCH=OFF
cmake --build build-tsan --parallel "$jobs" --target vorna_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/vorna_tests --gtest_filter='Nachrechner*:Vorausrechner*'

status=0
wait "$lang" || status=$?
cat build/lang.log
exit "$status"
