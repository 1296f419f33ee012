#!/bin/sh
# The board's tests that need PostgreSQL, on a throw-away server that
# pg_virtualenv -t starts on loopback, on a port no other server here uses
# (the optimised and the sanitizer builds run their tests side by side), and
# names in the PG* variables.
#
#   board_postgres_e2e.sh PG_VIRTUALENV BOARD_TESTS
set -eu
if [ -z "${PGPORT:-}" ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  exec "$1" -t -o "port=$port" sh "$0" "$@"
fi
WELLENFLOH_TEST_POSTGRES="postgresql://$PGUSER:$PGPASSWORD@$PGHOST:$PGPORT/$PGDATABASE"
export WELLENFLOH_TEST_POSTGRES
exec "$2" --gtest_filter='*PostgreSQL*:*Postgres*'
