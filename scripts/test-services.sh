#!/usr/bin/env bash
# Services the tests talk to. Sourced by scripts/test.sh, which calls
# start_test_services before ctest and stop_test_services on exit.
#
# A throwaway PostgreSQL 15 server for the scheduler database tests: a fresh
# cluster in a temporary folder, listening on 127.0.0.1 only, on a free port,
# with a test role and database. The test role may create roles (the tests
# of sites with a role per user make their own, and drop them). Its
# connection string goes into LUMI_TEST_PG; without it the PostgreSQL cases
# of the tests skip.

LUMI_PG_BIN="${LUMI_PG_BIN:-/usr/lib/postgresql/15/bin}"

_lumi_pg_as_owner() {
  # initdb and the server refuse to run as root: use the postgres account then.
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

_lumi_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()' \
    2>/dev/null || echo $((20000 + RANDOM % 20000))
}

start_test_services() {
  if [ ! -x "$LUMI_PG_BIN/initdb" ]; then
    echo "test-services: PostgreSQL 15 is not installed; PostgreSQL tests will skip" >&2
    return 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "test-services: no postgres account to run the server; PostgreSQL tests will skip" >&2
    return 0
  fi
  LUMI_PG_DIR="$(mktemp -d "${TMPDIR:-/tmp}/lumi-pg.XXXXXX")"
  chmod 700 "$LUMI_PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$LUMI_PG_DIR"
  local port password attempt
  password="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"

  if ! _lumi_pg_as_owner "$LUMI_PG_BIN/initdb" -D "$LUMI_PG_DIR/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$LUMI_PG_DIR/initdb.log" 2>&1; then
    echo "test-services: initdb failed; PostgreSQL tests will skip" >&2
    cat "$LUMI_PG_DIR/initdb.log" >&2
    return 0
  fi
  # The port is free when picked but may be another program's by the start:
  # a server that cannot take it is started again on another.
  for attempt in 1 2 3 4 5; do
    port="$(_lumi_free_port)"
    if _lumi_pg_as_owner "$LUMI_PG_BIN/pg_ctl" -D "$LUMI_PG_DIR/data" -l "$LUMI_PG_DIR/server.log" -w -t 60 \
          -o "-p $port -k $LUMI_PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null; then
      break
    fi
    if [ "$attempt" -eq 5 ] || ! grep -q "could not bind\|could not create any TCP/IP sockets" "$LUMI_PG_DIR/server.log"; then
      echo "test-services: the PostgreSQL server did not start; PostgreSQL tests will skip" >&2
      cat "$LUMI_PG_DIR/server.log" >&2
      return 0
    fi
  done
  # The role's password goes in on stdin, never on a command line.
  if ! printf "CREATE ROLE lumi_test LOGIN CREATEROLE PASSWORD '%s';\nCREATE DATABASE lumi_test OWNER lumi_test;\n" "$password" |
        _lumi_pg_as_owner "$LUMI_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$LUMI_PG_DIR" -p "$port" -U postgres \
          -d postgres >/dev/null; then
    echo "test-services: cannot create the test role; PostgreSQL tests will skip" >&2
    stop_test_services
    return 0
  fi
  export LUMI_TEST_PG="postgresql://lumi_test:${password}@127.0.0.1:${port}/lumi_test"
  export LUMI_PG_DIR
  echo "test-services: PostgreSQL 15 on 127.0.0.1:$port (LUMI_TEST_PG)"
}

stop_test_services() {
  if [ -n "${LUMI_PG_DIR:-}" ] && [ -d "$LUMI_PG_DIR" ]; then
    if [ -f "$LUMI_PG_DIR/data/postmaster.pid" ]; then
      _lumi_pg_as_owner "$LUMI_PG_BIN/pg_ctl" -D "$LUMI_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$LUMI_PG_DIR"
  fi
  unset LUMI_TEST_PG LUMI_PG_DIR
}
