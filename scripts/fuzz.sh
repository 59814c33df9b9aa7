#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UBSan, and runs each for a bounded time.
#
#   scripts/fuzz.sh [SECONDS] [NAME...]     (default 60 seconds each, every target)
#
# Corpora grow in fuzz-out/<name>/ (seeded from tests/fuzz/corpus/<name>/ and from the files
# that tests/fuzz/<name>.seeds names, when present; tests/fuzz/<name>.dict is used as dictionary);
# a crash leaves its input in fuzz-out/<name>-crash-* and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_FUZZ=ON \
  -DZELVO_BUILD_TESTS=OFF -DZELVO_BUILD_BENCH=OFF -DZELVO_BUILD_DESKTOP=OFF -DZELVO_BUILD_ANDROID_BRIDGE=OFF >/dev/null

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for src in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j4 --target "${names[@]}"

status=0
for name in "${names[@]}"; do
  corpus=fuzz-out/$name
  mkdir -p "$corpus"
  seeds=()
  [[ -d tests/fuzz/corpus/$name ]] && seeds+=("tests/fuzz/corpus/$name")
  # tests/fuzz/<name>.seeds: glob patterns of seed files (relative to the repository root).
  if [[ -f tests/fuzz/$name.seeds ]]; then
    while read -r pattern; do
      [[ -z $pattern || $pattern == \#* ]] && continue
      for f in $pattern; do [[ -f $f ]] && cp "$f" "$corpus/seed-$(basename "$f")"; done
    done <"tests/fuzz/$name.seeds"
  fi
  # tests/fuzz/<name>.dict: a libFuzzer dictionary.
  dict=()
  [[ -f tests/fuzz/$name.dict ]] && dict+=(-dict="tests/fuzz/$name.dict")
  echo "== $name: ${seconds}s =="
  start=$(date +%s)
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/tests/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="fuzz-out/$name-" "${dict[@]}" "$corpus" "${seeds[@]}" 2>"fuzz-out/$name.log"; then
    echo "$name: FINDING (see fuzz-out/$name.log)"
    status=1
  fi
  end=$(date +%s)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "fuzz-out/$name.log" | grep -o '[0-9]*$' || echo "?")
  echo "$name: $((end - start))s, $runs runs, corpus $(ls "$corpus" | wc -l) inputs"
done
exit $status
