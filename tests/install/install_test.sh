#!/bin/sh
# The game as a player installs it. $1 is the build folder, $2 cmake, $3 cpack.
#
#   1. make install's step into a new prefix puts exactly the files of
#      files.txt in place, with those modes; the programs are stripped; the
#      menu entry starts the game by its installed path; every icon is its
#      size, square, transparent around the fish.
#   2. The installed game, started under Xvfb from a folder without sprite
#      files, shows the title, and "Ende" ends it with code 0.
#   3. The same after the whole prefix has moved; installing again into the
#      moved prefix points the menu entry there. With the desktop's databases
#      made from the installation, a recording is known by its name and by
#      its first bytes, the menu entry opens it, and so launched the game
#      replays it.
#   4. A sprite file missing from the installation is named in German, code 0.
#   5. desktop-file-validate and appstreamcli --pedantic accept the menu
#      entry and the metadata, whose screenshots are those the build drew;
#      man renders both pages without a warning.
#   6. The programs are hardened: full RELRO with BIND_NOW, PIE, the stack
#      protector and FORTIFY's checked functions.
#   7. The Debian package: lintian -I --pedantic finds nothing, dpkg-deb -c
#      lists the files of files.txt below /usr, owned by root, its
#      programs are the bytes make install put in place, and it makes
#      recordings known as make install's files do.
#   8. make uninstall's step removes every file of the last installation.
#   9. make package in a copy of the source tree, with npm failing, its
#      registry unreachable and the test libraries out of reach, builds the
#      same package byte for byte; make
#      install and make uninstall there leave no folder behind.
set -eu

BUILD=$1 CPACK=$3
export CMAKE="$2"  # for scripts/install-prefix
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
TEST=install_test
WORK=$(mktemp -d)
. "$HERE/../e2e/x_session.sh"
APP=de.knopfwerke.Wellenfloh
PREFIX=$WORK/prefix
mkdir "$WORK/elsewhere" "$WORK/notes"

install_into() {  # $1: the prefix; make install's step, its notes in $WORK/notes
  "$SOURCE/scripts/install-prefix" install "$BUILD" "$1" "$WORK/notes" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; fail "installing into $1 failed"; }
}

expect_files() {  # $1: what is listed, $2: the listing
  sort "$2" >"$2.sorted"
  sort "$HERE/files.txt" | diff -u - "$2.sorted" >"$WORK/diff" ||
    { cat "$WORK/diff" >&2; fail "$1 holds other files than files.txt (- missing, + extra)"; }
}

expect_menu_entry_for() {  # $1: the prefix
  for entry in "Exec=$1/games/wellenfloh %f" "TryExec=$1/games/wellenfloh"; do
    grep -qxF "$entry" "$1/share/applications/$APP.desktop" || fail "the menu entry lacks $entry"
  done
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

RECORDING_TYPE=application/x-wellenfloh-recording
# The desktop's databases made from the share folder $1 in a folder of their
# own, $2, which the environment then names; the user's own are out of reach.
use_desktop_databases_of() {
  rm -rf "$2"
  mkdir -p "$2"
  cp -r "$1/mime" "$1/applications" "$2/"
  export XDG_DATA_DIRS="$2:/usr/share" XDG_DATA_HOME=$WORK/data XDG_CURRENT_DESKTOP=GNOME
  update-mime-database "$2/mime" || fail "update-mime-database refuses $1/mime"
  update-desktop-database "$2/applications" || fail "update-desktop-database refuses $1/applications"
}

expect_recordings_known() {  # $1: the share folder, as installed
  use_desktop_databases_of "$1" "$WORK/desktop"
  cp "$WORK/game.wfr" "$WORK/game-named-otherwise"
  for file in game.wfr game-named-otherwise; do
    type=$(xdg-mime query filetype "$WORK/$file")
    [ "$type" = "$RECORDING_TYPE" ] || fail "from $1 xdg-mime takes $file for \"$type\""
  done
  icon=$(gio info -a standard::icon "$WORK/game.wfr" | sed -n 's/^ *standard::icon: \([^,]*\).*/\1/p')
  [ "$icon" = "$APP" ] || fail "from $1 a recording shows the icon \"$icon\", not the game's"
  opener=$(xdg-mime query default "$RECORDING_TYPE")
  [ "$opener" = "$APP.desktop" ] || fail "from $1 a recording opens with \"$opener\", not $APP.desktop"
}

expect_hardened() {  # $1: a program
  readelf -dW "$1" >"$WORK/dynamic"
  grep -q '(FLAGS) *BIND_NOW' "$WORK/dynamic" || fail "$1 is not linked with BIND_NOW"
  grep -q '(FLAGS_1) *Flags: NOW PIE' "$WORK/dynamic" || fail "$1 is not a PIE bound now"
  readelf -lW "$1" | grep -q GNU_RELRO || fail "$1 has no RELRO segment"
  nm -D --undefined-only "$1" >"$WORK/imports"
  grep -q ' __stack_chk_fail@' "$WORK/imports" || fail "$1 has no stack protector"
  grep -q ' __[a-z]*printf_chk@' "$WORK/imports" || fail "$1 calls no checked function of FORTIFY"
}

# 1. The installation.
install_into "$PREFIX"
(cd "$PREFIX" && find . ! -type d -printf '%M %P\n') >"$WORK/installed"
expect_files "the installation" "$WORK/installed"
for program in "$PREFIX"/games/*; do
  [ -z "$(readelf -SW "$program" | grep -E ' \.(symtab|debug_info|comment) ')" ] || fail "$program is not stripped"
done
expect_menu_entry_for "$PREFIX"
# A recording to open: the title, and Enter.
"$PREFIX/games/wellenfloh-sim" --keys 1000:Enter --until 3000 --record "$WORK/game.wfr" >/dev/null 2>&1 ||
  [ $? -eq 124 ] || fail "wellenfloh-sim could not record a game"
for icon in "$PREFIX"/share/icons/hicolor/*/apps/$APP.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  [ "$(identify -format '%wx%h %A' "$icon")" = "$size True" ] ||
    fail "$icon is not a $size picture with transparency"
  [ "$("$CONVERT" "$icon" -format '%[fx:p{0,0}.a]' info:)" = 0 ] || fail "$icon has no transparent corner"
done

# 2 and 3. From elsewhere, before and after the move; installing again mends
# the menu entry.
start_x_server
play_ende_from_elsewhere "$PREFIX"
mkdir "$WORK/moved"
MOVED=$WORK/moved/wellenfloh
mv "$PREFIX" "$MOVED"
play_ende_from_elsewhere "$MOVED"
install_into "$MOVED"
expect_menu_entry_for "$MOVED"
expect_recordings_known "$MOVED/share"
# Opened from the desktop, the recording's Enter starts the game.
rm -f "$WORK/trace.jsonl"
WELLENFLOH_TRACE=$WORK/trace.jsonl SDL_AUDIODRIVER=dummy \
  gio launch "$WORK/desktop/applications/$APP.desktop" "$WORK/game.wfr" >"$WORK/out" 2>"$WORK/err" ||
  fail "gio launch cannot start the menu entry"
GAME_PID=$(timeout 20 xdotool search --sync --name '^WELLENFLOH$' getwindowpid) ||
  fail "the menu entry opened no window"
wait_for_loop start-dots 20
kill "$GAME_PID"
wait_for_end 10

# 4. A sprite file gone.
rm "$MOVED/share/games/wellenfloh/DRACHE.SPR"
rc=0
(cd "$WORK/elsewhere" && "$MOVED/games/wellenfloh-sim") >"$WORK/out" 2>"$WORK/err" || rc=$?
[ "$rc" -eq 0 ] || fail "without DRACHE.SPR the exit code was $rc, not 0"
grep -qxF "Fehler: Datei DRACHE.SPR fehlt !!!" "$WORK/out" || fail "without DRACHE.SPR the message is missing"

# 5. The validators.
desktop-file-validate "$MOVED/share/applications/$APP.desktop" >"$WORK/dfv" 2>&1 || true
[ ! -s "$WORK/dfv" ] || { cat "$WORK/dfv" >&2; fail "desktop-file-validate complains"; }
appstreamcli validate --no-net --pedantic "$MOVED/share/metainfo/$APP.metainfo.xml" >"$WORK/as" 2>&1 ||
  { cat "$WORK/as" >&2; fail "appstreamcli refuses the metadata"; }
# Each screenshot it names is one the build drew, at the size it gives.
sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/]*\)</image>|\1x\2 \3|p' \
  "$MOVED/share/metainfo/$APP.metainfo.xml" >"$WORK/screenshots"
[ -s "$WORK/screenshots" ] || fail "the metadata names no screenshot"
while read -r size name; do
  [ "$(identify -format '%wx%h' "$BUILD/screenshots/$name" 2>/dev/null)" = "$size" ] ||
    fail "the metadata's $name is not a $size picture in $BUILD/screenshots"
done <"$WORK/screenshots"
for page in "$MOVED"/share/man/man6/*.6.gz; do
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>"$WORK/man" >/dev/null ||
    fail "man cannot render $page"
  [ ! -s "$WORK/man" ] || { cat "$WORK/man" >&2; fail "man warns about $page"; }
done

# 6. Hardening.
for program in "$MOVED"/games/*; do
  expect_hardened "$program"
done

# 7. The Debian package.
"$CPACK" --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
DEB=$(ls "$WORK"/package/wellenfloh_*.deb)
lintian -I --pedantic --fail-on error,warning,info,pedantic "$DEB" >"$WORK/lintian" 2>&1 ||
  { cat "$WORK/lintian" >&2; fail "lintian -I --pedantic finds fault with $DEB"; }
dpkg-deb -c "$DEB" >"$WORK/contents"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$WORK/contents" || fail "files in the package not owned by root"
awk '$1 !~ /^d/ { sub("^\\./usr/", "", $6); print $1, $6 }' "$WORK/contents" >"$WORK/packaged"
expect_files "the package" "$WORK/packaged"
dpkg-deb -x "$DEB" "$WORK/unpacked"
for program in wellenfloh wellenfloh-sim; do
  cmp -s "$WORK/unpacked/usr/games/$program" "$MOVED/games/$program" ||
    fail "make install's $program differs from the package's"
done
expect_recordings_known "$WORK/unpacked/usr/share"

# 8. Uninstalling the last installation.
"$SOURCE/scripts/install-prefix" uninstall "$WORK/notes" >/dev/null
[ -z "$(find "$MOVED" ! -type d)" ] || fail "make uninstall left files in $MOVED"

# 9. Offline, elsewhere, later: the same package. npm must not be asked.
COPY=$WORK/copy
mkdir "$COPY" "$WORK/bin"
(cd "$SOURCE" && tar -cf - --exclude=./build --exclude=./.git --exclude=node_modules .) | tar -xf - -C "$COPY"
# With the addresses this build was configured with, and as if the test
# libraries were not there.
set -- -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
for setting in WELLENFLOH_MAINTAINER WELLENFLOH_WEB_URL WELLENFLOH_SCREENSHOT_URL; do
  set -- "$@" "-D$setting=$(sed -n "s|^$setting:STRING=||p" "$BUILD/CMakeCache.txt")"
done
(cd "$COPY" && "$CMAKE" --preset default -DWELLENFLOH_TESTS=OFF "$@") >"$WORK/copy.log" 2>&1 ||
  { tail -n 40 "$WORK/copy.log" >&2; fail "configuring a copy of the source tree failed"; }
printf '#!/bin/sh\ntouch "%s"\nexit 1\n' "$WORK/npm-asked" >"$WORK/bin/npm"
chmod +x "$WORK/bin/npm"
# Compiled anew, not from ccache's objects of the first build: the copy's
# package is to show that the build does not depend on its folder. Through
# ccache still, where the first build went through it, since ccache names
# the sources in the debug info (and so in the build ids) relative to the
# folder.
offline() { PATH=$WORK/bin:$PATH npm_config_registry=http://127.0.0.1:9/ CCACHE_RECACHE=1 "$@"; }
# Niced a little: the end-to-end tests beside it play in real time. At 10
# it got a tenth of a core beside other work on every core, and did not end
# within the test's 15 minutes.
offline nice -n 3 make -C "$COPY" package JOBS="${JOBS:-$(nproc)}" >>"$WORK/copy.log" 2>&1 ||
  { tail -n 40 "$WORK/copy.log" >&2; fail "make package in a copy of the source tree failed"; }
[ ! -e "$WORK/npm-asked" ] || fail "make package asked npm"
if ! cmp -s "$DEB" "$COPY"/build/package/wellenfloh_*.deb; then
  dpkg-deb -x "$COPY"/build/package/wellenfloh_*.deb "$WORK/unpacked-copy"
  diff -r "$WORK/unpacked" "$WORK/unpacked-copy" >&2 || true
  fail "the package built in $COPY differs from the one built in $BUILD"
fi
# make install and make uninstall there, into a folder that is not there yet.
FRESH=$WORK/fresh
mkdir "$FRESH"
offline make -C "$COPY" install PREFIX="$FRESH/a/prefix" >>"$WORK/copy.log" 2>&1 &&
  make -C "$COPY" uninstall >>"$WORK/copy.log" 2>&1 ||
  { tail -n 40 "$WORK/copy.log" >&2; fail "make install and make uninstall in the copy failed"; }
[ ! -e "$WORK/npm-asked" ] || fail "make install asked npm"
[ -z "$(ls -A "$FRESH")" ] || fail "make uninstall left $(ls -A "$FRESH") in $FRESH"

echo "install_test: installed, played from elsewhere and after a move, validated, hardened, packaged, uninstalled, rebuilt offline"
