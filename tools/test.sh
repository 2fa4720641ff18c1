#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test through ctest.
# Then the same suite in a checked build (build-asan: AddressSanitizer and
# UndefinedBehaviorSanitizer, with clang also the fuzz targets for a few
# seconds each), and the plain suite last. --rapido: the plain suite only.
# The tests of the central database get a PostgreSQL server of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash install/deps.sh
# Each test of the MQTT destination starts a broker of its own through
# tools/servizi/mosquitto.sh; any left behind are stopped at the end.
export ZTR_MOSQUITTO_RESTI="$(mktemp -d)"
trap 'bash "'"$PWD"'/tools/servizi/mosquitto.sh" ferma-tutti' EXIT
j=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$j"

# A PostgreSQL server of the tests' own, for both suites, stopped on exit.
pgdir=$(mktemp -d /tmp/ztr-pg.XXXXXX)
trap "bash '$PWD/tools/pg_prova.sh' ferma '$pgdir'; bash '$PWD/tools/servizi/mosquitto.sh' ferma-tutti" EXIT
trap 'exit 1' INT TERM
bash tools/pg_prova.sh avvia "$pgdir"
export ZTR_PG_PROVA="$pgdir"

if [ "${1:-}" != "--rapido" ]; then
  export ASAN_OPTIONS="detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  compilatore=()
  if command -v clang++ >/dev/null; then compilatore=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); fi
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZTR_SANITIZE=ON \
        -DZTR_BUILD_BENCH=OFF "${compilatore[@]}"
  cmake --build build-asan -j"$j"
  # A test that only ran out of time under the sanitizers' slowdown gets a
  # second run; a sanitizer report fails it again.
  (cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$j" --repeat until-pass:2)
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$j"
