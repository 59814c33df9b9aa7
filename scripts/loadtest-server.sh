#!/usr/bin/env bash
# Load test of the score server on each backend: many concurrent players uploading scores
# and fetching friends' scores for a bounded time, on loopback only. Prints requests per
# second, latency percentiles and errors, and checks that every acknowledged best score is
# stored. Not part of the test suite.
#   scripts/loadtest-server.sh [SECONDS (default 60)] [CLIENTS (default 32)]
# BUILD_DIR (default build) selects the build folder; MAX_REQUESTS bounds the count.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
clients=${2:-32}
build=${BUILD_DIR:-build}
max_requests=${MAX_REQUESTS:-3000000}
threads=$((clients + 8))

cmake --build "$build" -j4 --target zelvo-score-server zelvo-score-loadtest >/dev/null
source scripts/services.sh

work=$(mktemp -d /tmp/zelvo-load.XXXXXX)
server_pid=
cleanup_load() {
  [[ -n "$server_pid" ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
  zelvo_services_stop
}
trap cleanup_load EXIT

run_backend() {
  local name=$1 storage=$2 port=""
  ZELVO_SCORE_STORAGE=$storage "$build/server/zelvo-score-server" --port 0 --threads "$threads" \
    >"$work/$name.out" 2>"$work/$name.err" &
  server_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/.*(port \([0-9]*\)).*/\1/p' "$work/$name.out")
    [[ -n "$port" ]] && break
    sleep 0.1
  done
  if [[ -z "$port" ]]; then
    echo "loadtest: the $name server did not start:"; cat "$work/$name.err"; return 1
  fi
  echo "== $name: $(head -n 1 "$work/$name.out")"
  local status=0
  "$build/server/zelvo-score-loadtest" --port "$port" --clients "$clients" --seconds "$seconds" \
    --max-requests "$max_requests" --run "$name$$" || status=$?
  kill -TERM "$server_pid"
  wait "$server_pid" || status=$?
  server_pid=
  echo "  server log: $(grep -c refused "$work/$name.err" || true) refused requests, last line: $(tail -n 1 "$work/$name.err")"
  return $status
}

result=0
run_backend sqlite "sqlite:$work/scores.db" || result=1
if [[ -n "${ZELVO_TEST_PG:-}" ]]; then
  psql -q "$ZELVO_TEST_PG" -c "DROP SCHEMA IF EXISTS zelvo_load CASCADE; CREATE SCHEMA zelvo_load" 2>/dev/null
  run_backend postgres "${ZELVO_TEST_PG}?options=-csearch_path%3Dzelvo_load" || result=1
else
  echo "== postgres: skipped (no PostgreSQL server)"
fi
exit $result
