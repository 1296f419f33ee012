#!/bin/sh
# Runs the Windows program $2 (and its arguments after it) under Wine in the
# prefix $1; its exit code is the program's.
set -eu
WINE_PREFIX=$1
WINDOWS=$(dirname "$2")
program=$(basename "$2" .exe)
shift 2
. "$(dirname "$0")/wine_session.sh"
run_windows "$program" "$@"
