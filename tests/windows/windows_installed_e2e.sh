#!/bin/sh
# The installer and the installed game under Wine, the window in Xvfb:
#
#   1. wellenfloh-VERSION-setup.exe /S installs silently, without
#      administrator rights, into a folder of the user's with an umlaut in
#      its name: the programs, the sixteen sprite files, the uninstaller and
#      the Start-menu entry.
#   2. The installed wellenfloh.exe, started from another folder, finds its
#      sprite files, shows the title in its window and takes keys: "Ende"
#      and Esc on the text screen end it with code 0, its banner on
#      standard output.
#   3. With the pictures and documents folders the user named missing,
#      Ctrl+S and Ctrl+A make them and save there.
#   4. Started as Explorer starts it, with no console, a bad option shows
#      a message box, and the program ends with 2 once it is closed.
#   5. The uninstaller, silent too, leaves nothing of the game behind.
#
# $1 is the folder of the Windows programs and the installer; $2 the Wine
# prefix.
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

# 1. The silent installation.
setup=$(ls "$WINDOWS"/wellenfloh-*-setup.exe)
wine "$setup" /S "/D=$FOLDER" >"$WORK/setup.out" 2>&1 || fail "the installer ended with $?"
for file in wellenfloh.exe wellenfloh-sim.exe uninstall.exe 01.SPR HAI.SPR DRACHE.SPR; do
  [ -f "$INSTALLED/$file" ] || fail "the installation has no $file"
done
[ "$(ls "$INSTALLED"/*.SPR | wc -l)" -eq 16 ] || fail "the installation has not the sixteen sprite files"
[ -f "$START_MENU/WELLENFLOH.lnk" ] || fail "no Start-menu entry"

# 2. The installed game, started from the test's folder.
cd "$WORK"
start_game
wait_for_loop menu 30
wait_for_title
choose_ende
wait_for_end 20
[ "$CODE" -eq 0 ] || fail "the installed game ended with $CODE after \"Ende\", not 0"
expect_banner

# 3. The user's folders, named in the registry as Windows keeps them, are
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

# 4. cmd's start gives a window program neither a console nor standard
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

# 5. The uninstaller copies itself away and runs from there.
wine "$INSTALLED/uninstall.exe" /S >"$WORK/uninstall.out" 2>&1 || fail "the uninstaller ended with $?"
poll 100 0.2 test ! -e "$INSTALLED" || fail "the uninstaller left $(ls "$INSTALLED" | tr '\n' ' ')"
[ ! -e "$START_MENU/WELLENFLOH.lnk" ] || fail "the uninstaller left the Start-menu entry"
wineserver --kill
