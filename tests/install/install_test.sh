#!/bin/sh
# The game as a player installs it. $1 is the build folder, $2 cmake, $3 cpack.
#
#   1. cmake --install into a temporary prefix puts exactly the files of
#      files.txt in place, with those modes; the menu entry starts the game by
#      its installed path; every icon is its size, square, transparent around
#      the fish.
#   2. The installed game, started under Xvfb from a folder without sprite
#      files, shows the title, and "Ende" ends it with code 0.
#   3. The same after the whole prefix has moved.
#   4. A sprite file missing from the installation is named in German, code 0.
#   5. desktop-file-validate and appstreamcli accept the menu entry and the
#      metadata; man renders both pages without a warning.
#   6. The Debian package: lintian finds no error or warning, and dpkg-deb -c
#      lists the files of files.txt below /usr, owned by root.
set -eu

BUILD=$1 CMAKE=$2 CPACK=$3
HERE=$(cd "$(dirname "$0")" && pwd)
TEST=install_test
WORK=$(mktemp -d)
. "$HERE/../e2e/x_session.sh"
APP=de.knopfwerke.Wellenfloh
PREFIX=$WORK/prefix
mkdir "$WORK/elsewhere"

expect_files() {  # $1: what is listed, $2: the listing
  sort "$2" >"$2.sorted"
  sort "$HERE/files.txt" | diff -u - "$2.sorted" >"$WORK/diff" ||
    { cat "$WORK/diff" >&2; fail "$1 holds other files than files.txt (- missing, + extra)"; }
}

play_ende_from_elsewhere() {  # $1: the prefix
  GAME=$1/games/wellenfloh
  cd "$WORK/elsewhere"
  start_game
  wait_for_title
  choose_ende
  wait_for_end 10
  cd "$WORK"
  [ "$CODE" -eq 0 ] || fail "\"Ende\" of $GAME gave exit code $CODE"
  expect_banner
}

# 1. The installation.
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" ||
  { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
(cd "$PREFIX" && find . ! -type d -printf '%M %P\n') >"$WORK/installed"
expect_files "the installation" "$WORK/installed"
DESKTOP=$PREFIX/share/applications/$APP.desktop
grep -qx "Exec=$PREFIX/games/wellenfloh" "$DESKTOP" || fail "the menu entry does not start $PREFIX/games/wellenfloh"
for icon in "$PREFIX"/share/icons/hicolor/*/apps/$APP.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  [ "$(identify -format '%wx%h %A' "$icon")" = "$size True" ] ||
    fail "$icon is not a $size picture with transparency"
  [ "$("$CONVERT" "$icon" -format '%[fx:p{0,0}.a]' info:)" = 0 ] || fail "$icon has no transparent corner"
done

# 2 and 3. From elsewhere, before and after the move.
start_x_server
play_ende_from_elsewhere "$PREFIX"
mkdir "$WORK/moved"
mv "$PREFIX" "$WORK/moved/wellenfloh"
play_ende_from_elsewhere "$WORK/moved/wellenfloh"

# 4. A sprite file gone.
rm "$WORK/moved/wellenfloh/share/games/wellenfloh/DRACHE.SPR"
rc=0
(cd "$WORK/elsewhere" && "$WORK/moved/wellenfloh/games/wellenfloh-sim") >"$WORK/out" 2>"$WORK/err" || rc=$?
[ "$rc" -eq 0 ] || fail "without DRACHE.SPR the exit code was $rc, not 0"
grep -qxF "Fehler: Datei DRACHE.SPR fehlt !!!" "$WORK/out" || fail "without DRACHE.SPR the message is missing"

# 5. The validators.
desktop-file-validate "$WORK/moved/wellenfloh/share/applications/$APP.desktop" >"$WORK/dfv" 2>&1 || true
[ ! -s "$WORK/dfv" ] || { cat "$WORK/dfv" >&2; fail "desktop-file-validate complains"; }
META=$WORK/moved/wellenfloh/share/metainfo/$APP.metainfo.xml
appstreamcli validate --no-net "$META" >"$WORK/as" 2>&1 || { cat "$WORK/as" >&2; fail "appstreamcli refuses the metadata"; }
for page in "$WORK"/moved/wellenfloh/share/man/man6/*.6.gz; do
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>"$WORK/man" >/dev/null ||
    fail "man cannot render $page"
  [ ! -s "$WORK/man" ] || { cat "$WORK/man" >&2; fail "man warns about $page"; }
done

# 6. The Debian package.
"$CPACK" --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
DEB=$(ls "$WORK"/package/wellenfloh_*.deb)
lintian --fail-on error,warning "$DEB" >"$WORK/lintian" 2>&1 || { cat "$WORK/lintian" >&2; fail "lintian refuses $DEB"; }
dpkg-deb -c "$DEB" >"$WORK/contents"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$WORK/contents" || fail "files in the package not owned by root"
awk '$1 !~ /^d/ { sub("^\\./usr/", "", $6); print $1, $6 }' "$WORK/contents" >"$WORK/packaged"
expect_files "the package" "$WORK/packaged"

echo "install_test: installed, played from elsewhere and after a move, validated, packaged"
