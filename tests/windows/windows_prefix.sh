#!/bin/sh
# Makes the Wine prefix of the Windows tests, once; $1 is its folder.
set -eu
WINE_PREFIX=$1
WINDOWS=
. "$(dirname "$0")/wine_session.sh"
[ -f "$WINE_PREFIX/system.reg" ] && exit 0
wineboot --init >"$WINE_PREFIX.log" 2>&1 || { cat "$WINE_PREFIX.log" >&2; exit 1; }
wineserver --wait
