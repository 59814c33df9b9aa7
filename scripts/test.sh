#!/usr/bin/env bash
# Builds everything and runs every test: first a normal build, then the whole suite
# again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
# Installs missing Debian packages and starts the services the tests need.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
[[ -x scripts/services.sh ]] && source scripts/services.sh

jobs=$(nproc)
# The normal and the sanitizer builds take about 4 GB together: say so up front rather than
# let a compiler fail half-way with "No space left on device".
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [[ -n "$free_kb" && "$free_kb" -lt 4500000 ]]; then
  echo "scripts/test.sh: only $((free_kb / 1024)) MB free on the disk of $(pwd); the builds need about 4 GB" >&2
fi
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

echo "== tests (RelWithDebInfo) =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ "${ZELVO_SKIP_SANITIZE:-0}" != 1 ]]; then
  echo "== tests (address, leak and undefined-behaviour sanitizers) =="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZELVO_SANITIZE=ON -DZELVO_BUILD_BENCH=OFF
fi
