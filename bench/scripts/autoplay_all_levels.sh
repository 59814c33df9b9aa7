#!/usr/bin/env bash
# The whole level set through the automatic player on every core: times
# `zelvo autoplay 1-100 --plays 1000 --jobs N` and prints the wall and CPU time and the
# plays per second. Usage: bench/scripts/autoplay_all_levels.sh [BUILD_DIR] [JOBS] [PLAYS]
# (defaults: build, the number of cores, 1000). The statistics lines go to
# autoplay_all_levels.txt in the build folder.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
plays=${3:-1000}
zelvo="$build/desktop/zelvo"
[[ -x $zelvo ]] || { echo "autoplay bench: no $zelvo (build the zelvo target first)" >&2; exit 1; }
out="$build/autoplay_all_levels.txt"
start=$(date +%s.%N)
/usr/bin/time -f "%e s wall, %U s user, %S s system, %M KiB peak" -o "$build/autoplay_all_levels.time" \
  "$zelvo" autoplay 1-100 --plays "$plays" --jobs "$jobs" --seed 1 >"$out" 2>/dev/null
end=$(date +%s.%N)
levels=$(grep -c '^nLevelID' "$out" || true)
echo "levels: $levels, plays per level: $plays, jobs: $jobs"
cat "$build/autoplay_all_levels.time"
awk -v s="$start" -v e="$end" -v n="$levels" -v p="$plays" \
  'BEGIN { printf "plays per second (wall): %.0f\n", n * p / (e - s) }'
