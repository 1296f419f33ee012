#!/bin/sh
# The board's tests that need PostgreSQL, on a throw-away server that
# pg_virtualenv -t starts on loopback and names in the PG* variables.
#
#   pg_virtualenv -t sh board_postgres_e2e.sh BOARD_TESTS
set -eu
WELLENFLOH_TEST_POSTGRES="postgresql://$PGUSER:$PGPASSWORD@$PGHOST:$PGPORT/$PGDATABASE"
export WELLENFLOH_TEST_POSTGRES
exec "$1" --gtest_filter='*PostgreSQL*:*Postgres*'
