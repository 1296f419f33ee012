#!/bin/sh
# Runs a link whose linker prints its map (-Wl,--print-map) and keeps the
# map in the file named first: emscripten passes no file for it through.
map=$1
shift
exec "$@" > "$map"
