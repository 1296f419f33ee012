#!/bin/sh
# Every way the window can end once it is open, in a real X server (Xvfb):
# each ends the program with exit code 0, as the README's table has it for
# a closed window, never with 1 (no window could be opened), and the
# loudness changed in play is kept. Runs in the folder that holds the
# sprite files; $1 is the wellenfloh binary, $2 the helper that closes a
# window as a window manager does.
#
#   1. Closed as by a window manager (WM_DELETE_WINDOW); before that, its
#      class is the one its menu entry names (StartupWMClass).
#   2. Destroyed from outside (xdotool windowclose): one line on stderr.
#   3. Its client killed from outside (xdotool windowkill): the display is
#      gone for it.
#   4. SIGTERM, and 5. SIGHUP (the terminal it was started from closing).
#   6. The X server going away, a large screenshot on its way: the picture
#      is finished, and no temporary file is left beside it.
set -eu

GAME=$1
WM_CLOSE=$2
TEST=window_end_e2e
WORK=$(mktemp -d)
. "$(dirname "$0")/x_session.sh"
SETTINGS=$XDG_CONFIG_HOME/wellenfloh/settings

# Starts the game with the volume at 30, and turns it down once in play.
start_softer_game() {
  mkdir -p "$(dirname "$SETTINGS")"
  printf 'volume = 30\n' >"$SETTINGS"
  start_game "$@"
  wait_for_title
  xdotool windowfocus --sync "$WINDOW"
  xdotool key ctrl+minus
  sleep 0.3
}

# The end of $1: exit code 0, and the volume turned down kept.
expect_kept_end() {
  wait_for_end 5
  [ "$CODE" -eq 0 ] || fail "$1 gave exit code $CODE"
  [ "$(cat "$SETTINGS")" = "volume = 20" ] || fail "after $1 the settings were: $(cat "$SETTINGS")"
}

start_x_server

start_softer_game
# Docks group the running window with its menu entry by its class.
entry=$(dirname "$0")/../../packaging/de.knopfwerke.Wellenfloh.desktop.in
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$WINDOW" WM_CLASS | grep -q "\"$class\"\$" ||
  fail "the window's class is $(xprop -id "$WINDOW" WM_CLASS), the menu entry's \"$class\""
"$WM_CLOSE" "$WINDOW"
expect_kept_end "closing by the window manager"

start_softer_game
xdotool windowclose "$WINDOW"
expect_kept_end "the window destroyed from outside"
grep -qF "the window is gone" "$WORK/err" || fail "the destroyed window was not reported"
! grep -q "BadWindow\|X Error" "$WORK/err" || fail "Xlib's own lines reached stderr"

start_softer_game
xdotool windowkill "$WINDOW"
expect_kept_end "its client killed"

start_softer_game
kill -TERM "$GAME_PID"
expect_kept_end "SIGTERM"

start_softer_game
kill -HUP "$GAME_PID"
expect_kept_end "SIGHUP"

# A picture of the largest window Xvfb takes is written for a while. The X
# server goes once the file is begun: a loaded machine may take a while to
# read the keys, and the picture is scaled before any file is made.
screenshot_begun() {
  set -- "$WORK"/pictures/.wellenfloh-* "$WORK"/pictures/wellenfloh-*.png
  [ -e "$1" ] || [ -e "$2" ]
}
mkdir "$WORK/pictures"
XDG_PICTURES_DIR=$WORK/pictures start_softer_game --window 6000x4500
xdotool key ctrl+s
poll 1500 0.02 screenshot_begun || fail "Ctrl+S began no screenshot within 30 s"
kill "$XVFB_PID"
XVFB_PID=""
expect_kept_end "the X server going away"
grep -qF "the display is gone" "$WORK/err" || fail "the X server going away was not reported"
set -- "$WORK"/pictures/.wellenfloh-*
[ ! -e "$1" ] || fail "a temporary file was left: $(ls -a "$WORK/pictures")"
set -- "$WORK"/pictures/wellenfloh-*.png
[ -s "$1" ] || fail "the screenshot on its way was not finished: $(ls -a "$WORK/pictures")"

echo "window_end_e2e: 6 passed, 0 failed"
