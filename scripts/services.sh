#!/usr/bin/env bash
# Services the tests need, started for this run only and removed when the shell exits:
# a throw-away PostgreSQL server on loopback for the score server's PostgreSQL backend.
# Source it (scripts/test.sh does): it exports ZELVO_TEST_PG, a connection URL with a
# password made up for this run. Without PostgreSQL installed those tests skip.

zelvo_services_start_postgres() {
  if [[ -n "${ZELVO_TEST_PG:-}" ]]; then
    echo "services: using the PostgreSQL server given in ZELVO_TEST_PG"
    return 0
  fi
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  if [[ -z "$bin" || ! -x "$bin/initdb" || ! -x "$bin/pg_ctl" ]]; then
    echo "services: PostgreSQL is not installed; the PostgreSQL backend tests will skip"
    return 0
  fi

  local dir port password as_pg=()
  dir=$(mktemp -d /tmp/zelvo-pg.XXXXXX)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  # The server refuses to run as root: as root, it runs as the postgres user.
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres:postgres "$dir"
    as_pg=(runuser -u postgres --)
  fi
  chmod 700 "$dir"
  (umask 077; printf '%s\n' "$password" >"$dir/pwfile")
  [[ ${#as_pg[@]} -eq 0 ]] || chown postgres:postgres "$dir/pwfile"

  # The tools run from inside the new folder: the postgres user may not enter the caller's.
  if ! (cd "$dir" && "${as_pg[@]}" "$bin/initdb" -D "$dir/data" -U zelvo --pwfile="$dir/pwfile" --auth=scram-sha-256 \
      -E UTF8 --locale=C >"$dir/initdb.log" 2>&1); then
    echo "services: initdb failed:"; cat "$dir/initdb.log"; rm -rf "$dir"; return 1
  fi
  rm -f "$dir/pwfile"
  if ! (cd "$dir" && "${as_pg[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=300" start >/dev/null); then
    echo "services: PostgreSQL did not start:"; cat "$dir/server.log"; rm -rf "$dir"; return 1
  fi

  ZELVO_SERVICES_PG_DIR=$dir
  ZELVO_SERVICES_PG_BIN=$bin
  ZELVO_SERVICES_AS_PG="${as_pg[*]}"
  export ZELVO_TEST_PG="postgresql://zelvo:${password}@127.0.0.1:${port}/postgres"
  echo "services: PostgreSQL $("$bin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port (ZELVO_TEST_PG)"
}

zelvo_services_stop() {
  if [[ -n "${ZELVO_SERVICES_PG_DIR:-}" ]]; then
    # shellcheck disable=SC2086
    (cd / && $ZELVO_SERVICES_AS_PG "$ZELVO_SERVICES_PG_BIN/pg_ctl" -D "$ZELVO_SERVICES_PG_DIR/data" -m fast -w stop \
      >/dev/null 2>&1) || true
    rm -rf "$ZELVO_SERVICES_PG_DIR"
    ZELVO_SERVICES_PG_DIR=
    unset ZELVO_TEST_PG
  fi
}

zelvo_services_start_postgres
trap zelvo_services_stop EXIT
# A run stopped by a signal still removes its server (the EXIT trap runs on exit).
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
