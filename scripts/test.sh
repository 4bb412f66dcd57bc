#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests: once in an optimised build,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer (leak detection on), the
# threaded tests under ThreadSanitizer, and every fuzz driver for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"
jobs=$(nproc)

# The tests with threads of their own, for ThreadSanitizer (a ctest name pattern). The renderer
# and the dive join here by name.
TSAN_TESTS='^(Veroeffentlicht|Spinsperre|Rettung|Vorausrechner[A-Za-z]*|Nachrechner[A-Za-z]*|Variante[A-Za-z]*|Ebenenrender[A-Za-z]*|Nachstimmen[A-Za-z]*|Tauchgang[A-Za-z]*|SyncDehnung[A-Za-z]*|Hoerrunde|HoerFluss|HoerWiederholung|HoerLauf|KlangUebergabe[A-Za-z]*|NeuerKlang|Zonen[A-Za-z]*|PlatzLaden|PresetLaden|Vorladen|SpurEinstellungen|ProzessorBereiten|HostZustand|PresetAenderung|DruckUebernahme|ProzessorSitzung|Leerlauf|LoopbackKanal)\.|^Modi/GespeichertWieGespielt\.|^DruckStart\.Verweigerungen$|^BrueckeTauchen\.(PrintStartetDenDruckDesProzessors|DruckRuecknahmeUndAbschluss|ArbeitMitDruckUndHalten)$|^EbenenPlaner\.AchtFaedenRechnenWieEiner$|^Messen\.GleichzeitigWieEinzeln$|^EarCandy\.NebeneinanderBitgleichNacheinander$'
# Seconds each fuzz driver runs.
FUZZ_SEKUNDEN=${FUZZ_SEKUNDEN:-60}

# Background runs are started in their own process group so that a failure can end them whole.
lang=""
fuzz=""
ende() {
  local status=$?
  for gruppe in $lang $fuzz; do
    if kill -0 "$gruppe" 2>/dev/null; then
      kill -TERM -- "-$gruppe" 2>/dev/null || true
    fi
  done
  if [ "$status" -ne 0 ] && [ -n "$lang" ] && [ -f build/lang.log ]; then
    echo "=== long run (ended) ==="
    cat build/lang.log
  fi
  if [ "$status" -ne 0 ] && [ -n "$fuzz" ] && [ -f build/fuzz.log ]; then
    echo "=== fuzz runs (ended) ==="
    tail -60 build/fuzz.log
  fi
  exit "$status"
}
trap ende EXIT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"

# The 24-hour offline runs ("...Lang") take a quarter of an hour on one core: they run beside
# everything else and are collected at the end.
setsid ctest --test-dir build --output-on-failure --timeout 3600 -R 'Lang$' > build/lang.log 2>&1 &
lang=$!

ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 900 -E 'Lang$'

# The fuzz drivers: their own clang build, each driver for a bounded time on a copy of its seed
# corpus, all beside the sanitizer passes. Findings go to build-fuzz/funde/.
fuzze() {
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
  cmake --build build-fuzz --parallel "$jobs"
  mkdir -p build-fuzz/funde
  local pids=() namen=()
  while read -r name; do
    [ -n "$name" ] || continue
    rm -rf "build-fuzz/korpus/$name"
    mkdir -p "build-fuzz/korpus/$name"
    cp -r "fuzz/korpus/$name/." "build-fuzz/korpus/$name/" 2>/dev/null || true
    "build-fuzz/fuzz_$name" "build-fuzz/korpus/$name" -max_total_time="$FUZZ_SEKUNDEN" -timeout=25 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/funde/$name-" \
      > "build-fuzz/$name.log" 2>&1 &
    pids+=($!)
    namen+=("$name")
  done < build-fuzz/treiber.txt
  local status=0
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "=== fuzz driver ${namen[$i]} found a fault ==="
      grep -E -m 20 -A 12 "ERROR|runtime error|VORNA fuzz" "build-fuzz/${namen[$i]}.log" || tail -40 "build-fuzz/${namen[$i]}.log"
      status=1
    fi
  done
  return "$status"
}
setsid bash -c "set -euo pipefail; $(declare -f fuzze); jobs=$jobs FUZZ_SEKUNDEN=$FUZZ_SEKUNDEN fuzze" > build/fuzz.log 2>&1 &
fuzz=$!

# The stand-alone start and the long runs need no second pass; everything else runs instrumented.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON -DVORNA_BENCH=OFF
cmake --build build-san --parallel "$jobs" --target vorna_tests
ctest --test-dir build-san --output-on-failure --parallel "$jobs" --timeout 1800 -E '^(Standalone|Seite)\.|Lang$'

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_TSAN=ON -DVORNA_BENCH=OFF
cmake --build build-tsan --parallel "$jobs" --target vorna_tests
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 900 -R "$TSAN_TESTS" -E 'Lang$'

status=0
fuzzstatus=0
wait "$fuzz" || fuzzstatus=$?
fuzz=""
cat build/fuzz.log
wait "$lang" || status=$?
cat build/lang.log
lang=""
[ "$fuzzstatus" -eq 0 ] || status=$fuzzstatus
exit "$status"
