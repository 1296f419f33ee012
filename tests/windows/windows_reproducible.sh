#!/bin/sh
# The Windows downloads are the same bytes wherever they are built: make
# windows in a copy of the source tree, in another folder and later, gives
# the zip and the installer of the build in $2 byte for byte. $1 is the
# source tree.
set -eu
SOURCE=$1
WINDOWS=$2
TEST=windows_reproducible
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "$TEST: $*" >&2
  exit 1
}

COPY=$WORK/elsewhere
mkdir "$COPY"
(cd "$SOURCE" && tar -cf - --exclude=./build --exclude=./.git --exclude=node_modules .) | tar -xf - -C "$COPY"
# Niced a little, as the installation test's second build is: the
# end-to-end tests beside it play in real time.
nice -n 3 make -C "$COPY" windows JOBS="${JOBS:-$(nproc)}" >"$WORK/build.log" 2>&1 ||
  { tail -n 40 "$WORK/build.log" >&2; fail "make windows in a copy of the source tree failed"; }
for download in "$WINDOWS"/wellenfloh-*-windows-x64.zip "$WINDOWS"/wellenfloh-*-setup.exe; do
  name=$(basename "$download")
  cmp "$download" "$COPY/build/windows/$name" >&2 || fail "$name built in $COPY differs from the one in $WINDOWS"
done
