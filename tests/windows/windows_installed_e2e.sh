#!/bin/sh
# The downloads, the installer and the installed game under Wine, the
# window in Xvfb:
#
#   1. The zip holds the read-me and the notices of every library built in;
#      --help names the Windows folders.
#   2. wellenfloh-VERSION-setup.exe /S installs silently, without
#      administrator rights, into a folder of the user's with an umlaut in
#      its name: the files the zip holds, the uninstaller, the Start-menu
#      entries, its size in the uninstall entry, and .wfr for the game.
#   3. The installed wellenfloh.exe, started from another folder, finds its
#      sprite files, shows the title in its window and takes keys: "Ende"
#      and Esc on the text screen end it with code 0, its banner on
#      standard output. While it runs, a silent installation over it fails
#      with code 3 and leaves it as it is.
#   4. With the pictures and documents folders the user named missing,
#      Ctrl+S and Ctrl+A make them and save there.
#   5. Started as Explorer starts it, with no console, a bad option shows
#      a message box, and the program ends with 2 once it is closed; from a
#      command prompt it writes its lines to the prompt's console instead,
#      umlauts whole.
#   6. Installed again into another folder, the first installation is gone.
#   7. The uninstaller, silent too, removes its files and leaves the
#      player's: no game file, Start-menu entry or registry key of the game
#      is left.
#
# $1 is the folder of the Windows programs and the installer; $2 the Wine
# prefix. With WINDOWS_SHOTS set to a folder, the screen with the message
# box is kept there as message-box.png, to look at.
set -eu
WINDOWS=$1
WINE_PREFIX=$2
TEST=windows_installed_e2e
WORK=$(mktemp -d)
. "$(dirname "$0")/wine_session.sh"
# Wine reads the folder's name in the locale's encoding.
LC_ALL=C.UTF-8
export LC_ALL

# Wine's Windows path $1 as a path of this system.
unix_path() {
  winepath --unix "$1" 2>/dev/null
}

# The value of the Windows environment variable $1.
windows_variable() {
  wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'
}

# x_session.sh starts $GAME: the installed program, under Wine.
GAME=$WORK/installed-wellenfloh
. "$(dirname "$0")/../e2e/x_session.sh"
# Wine's session draws every window on the display it started with: this
# test's own, from the first Wine program on.
wineserver --kill 2>/dev/null || true
start_x_server

FOLDER="$(windows_variable LOCALAPPDATA)\\Programs\\Wellenflöh"
INSTALLED=$(unix_path "$FOLDER")
START_MENU="$(unix_path "$(windows_variable APPDATA)")/Microsoft/Windows/Start Menu/Programs"
rm -rf "$INSTALLED"
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$INSTALLED/wellenfloh.exe" >"$GAME"
chmod +x "$GAME"

# The value $2 of the registry key $1, or nothing.
registry_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
registry_default() {
  wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n "s/^ *(Default) *REG_[A-Z_]* *//p"
}
has_key() {
  wine reg query "$1" >/dev/null 2>&1
}
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\WELLENFLOH'
CLASSES='HKCU\Software\Classes'

# 1. The zip.
zip=$(ls "$WINDOWS"/wellenfloh-*-windows-x64.zip)
mkdir "$WORK/zip"
unzip -q "$zip" -d "$WORK/zip"
UNPACKED=$(ls -d "$WORK"/zip/wellenfloh-*)
# The machine keys' table in both languages, and the README's table of the
# game's keys.
for row in "Alt+Eingabe *Vollbild an und aus" "Alt+Enter *fullscreen on and off" "Space *in play: fire a shot"; do
  grep -q "^  $row" "$UNPACKED/README.txt" || fail "the zip's read-me lacks the row \"$row\""
done
for library in SDL2 libpng zlib MinGW-w64 winpthreads libstdc++ libgcc; do
  grep -q "^==== .*$library" "$UNPACKED/THIRD-PARTY-NOTICES.txt" || fail "the notices lack $library"
done
SHIPPED=$(cd "$UNPACKED" && ls | sort)
wine "$UNPACKED/wellenfloh.exe" --help | grep -qF '%APPDATA%\wellenfloh\settings' ||
  fail "wellenfloh.exe --help does not name where Windows keeps the settings"

# 2. The silent installation.
setup=$(ls "$WINDOWS"/wellenfloh-*-setup.exe)
wine "$setup" /S "/D=$FOLDER" >"$WORK/setup.out" 2>&1 || fail "the installer ended with $?"
[ "$(cd "$INSTALLED" && ls | sort)" = "$(printf '%s\nuninstall.exe' "$SHIPPED" | sort)" ] ||
  fail "the installation holds $(ls "$INSTALLED" | tr '\n' ' '), not the zip's files and the uninstaller"
for entry in WELLENFLOH "WELLENFLOH Lies mich"; do
  [ -f "$START_MENU/$entry.lnk" ] || fail "no Start-menu entry $entry"
done
size=$(registry_value "$UNINSTALL_KEY" EstimatedSize)
[ $((size)) -ge $(($(du -sk "$INSTALLED" | cut -f 1) / 2)) ] || fail "the uninstall entry's size is \"$size\""
[ "$(registry_default "$CLASSES\\.wfr")" = Wellenfloh.Recording ] &&
  registry_default "$CLASSES\\Wellenfloh.Recording\\shell\\open\\command" | grep -qF '\wellenfloh.exe" "%1"' ||
  fail "recordings are not opened by the game"

# 3. The installed game, started from the test's folder, and the installer
# over it while it runs.
cd "$WORK"
start_game
wait_for_loop menu 30
wait_for_title
cp "$INSTALLED/wellenfloh.exe" "$WORK/running.exe"
rc=0
wine "$setup" /S "/D=$FOLDER" >"$WORK/setup.out" 2>&1 || rc=$?
[ $rc -eq 3 ] || fail "a silent installation over the running game ended with $rc, not 3"
cmp -s "$INSTALLED/wellenfloh.exe" "$WORK/running.exe" || fail "the installer replaced the running game"
choose_ende
wait_for_end 20
[ "$CODE" -eq 0 ] || fail "the installed game ended with $CODE after \"Ende\", not 0"
expect_banner

# 4. The user's folders, named in the registry as Windows keeps them, are
# missing; they are named again as they were at the end.
SHELL_FOLDERS='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
shell_folder() {
  wine reg query "$SHELL_FOLDERS" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_EXPAND_SZ *//p"
}
name_shell_folder() {
  wine reg add "$SHELL_FOLDERS" /v "$1" /t REG_EXPAND_SZ /d "$2" /f >/dev/null 2>&1
}
PICTURES=$(shell_folder "My Pictures")
DOCUMENTS=$(shell_folder Personal)
name_shell_folder "My Pictures" "$(winepath -w "$WORK/neu/Bilder")"
name_shell_folder Personal "$(winepath -w "$WORK/neu/Dokumente")"
start_game
wait_for_loop menu 30
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key ctrl+s ctrl+a
sleep 2
choose_ende
wait_for_end 20
name_shell_folder "My Pictures" "$PICTURES"
name_shell_folder Personal "$DOCUMENTS"
set -- "$WORK"/neu/Bilder/wellenfloh-*.png "$WORK"/neu/Dokumente/wellenfloh-*.wfr
[ -f "$1" ] && [ -f "$2" ] || fail "Ctrl+S and Ctrl+A saved nothing where the folders were missing: $(cat "$WORK/err")"

# 5. cmd's start gives a window program neither a console nor standard
# handles, as Explorer does.
wine cmd /c "start /wait \"\" \"$FOLDER\\wellenfloh.exe\" --kein-solches & echo code=%errorlevel%" >"$WORK/box.out" 2>&1 &
OTHER_PIDS="$OTHER_PIDS $!"
BOX=$(timeout 30 xdotool search --sync --name '^WELLENFLOH$' | head -n 1)
[ -n "$BOX" ] || fail "a bad option without a console showed no message box"
sleep 1
[ -z "${WINDOWS_SHOTS:-}" ] || import -window root "$WINDOWS_SHOTS/message-box.png"
xdotool windowfocus --sync "$BOX" key Return
poll 100 0.2 grep -q code= "$WORK/box.out" || fail "the program did not end when its message box was closed"
grep -q code=2 "$WORK/box.out" || fail "the message box's program did not end with 2: $(cat "$WORK/box.out")"

# From a command prompt in a console (script gives Wine's a terminal) it
# writes there, umlauts whole.
console_run() {
  (cd "$INSTALLED" && script -qc "wine cmd /c 'start /wait wellenfloh.exe $1 & echo code=%errorlevel%'" /dev/null) |
    tr -d '\r' >"$WORK/console.out"
}
console_run --version
grep -q "wellenfloh [0-9][0-9.]*" "$WORK/console.out" && grep -q code=0 "$WORK/console.out" ||
  fail "start /wait wellenfloh.exe --version in a console gave: $(cat "$WORK/console.out")"
console_run --kein-ä
grep -qF 'unknown option "--kein-ä"' "$WORK/console.out" && grep -q code=2 "$WORK/console.out" ||
  fail "a bad option with an umlaut in a console gave: $(cat "$WORK/console.out")"

# 6. Again, into another folder.
OTHER_FOLDER="$(windows_variable LOCALAPPDATA)\\Spiele\\WELLENFLOH"
OTHER=$(unix_path "$OTHER_FOLDER")
rm -rf "$OTHER"
wine "$setup" /S "/D=$OTHER_FOLDER" >"$WORK/setup.out" 2>&1 || fail "installing elsewhere ended with $?"
[ -f "$OTHER/wellenfloh.exe" ] || fail "the second installation has no wellenfloh.exe"
[ ! -e "$INSTALLED" ] || fail "installing elsewhere left the first installation's $(ls "$INSTALLED" | tr '\n' ' ')"
[ "$(registry_value "$UNINSTALL_KEY" InstallLocation)" = "$OTHER_FOLDER" ] ||
  fail "the uninstall entry does not name the second installation"

# 7. The uninstaller copies itself away and runs from there; a file of the
# player's in the folder stays, and the folder with it.
echo mine >"$OTHER/meine.wfr"
wine "$OTHER/uninstall.exe" /S >"$WORK/uninstall.out" 2>&1 || fail "the uninstaller ended with $?"
poll 100 0.2 test ! -e "$OTHER/wellenfloh.exe" || fail "the uninstaller left the game"
poll 100 0.2 test ! -e "$OTHER/uninstall.exe" || fail "the uninstaller left itself"
[ "$(ls "$OTHER")" = meine.wfr ] || fail "the uninstaller left $(ls "$OTHER" | tr '\n' ' ') or took the player's file"
for entry in WELLENFLOH "WELLENFLOH Lies mich"; do
  [ ! -e "$START_MENU/$entry.lnk" ] || fail "the uninstaller left the Start-menu entry $entry"
done
for key in "$UNINSTALL_KEY" "$CLASSES\\.wfr" "$CLASSES\\Wellenfloh.Recording"; do
  ! has_key "$key" || fail "the uninstaller left the registry key $key"
done
rm -rf "$OTHER"
wineserver --kill
