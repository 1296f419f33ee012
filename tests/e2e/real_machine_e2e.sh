#!/bin/sh
# The real game in a real X server (Xvfb), played with real key events
# (xdotool), with SDL's dummy sound driver. Runs in the folder that holds the
# sprite files; $1 is the wellenfloh binary.
#
#   1. The title appears in the window (water and name box in their colours),
#      cursor right twice and Enter choose "Ende": exit code 0, banner on
#      standard output.
#   2. SIGTERM during the title menu ends the program at once with code 0.
#   3. Without a display the program ends with the graphics library's line
#      and exit code 1.
set -eu

GAME=$1
TEST=real_machine_e2e
WORK=$(mktemp -d)
. "$(dirname "$0")/x_session.sh"

start_x_server

# 1. "Ende" from the menu.
start_game
wait_for_title
choose_ende
wait_for_end 10
[ "$CODE" -eq 0 ] || fail "\"Ende\" gave exit code $CODE"
expect_banner

# 2. SIGTERM in the menu.
start_game
wait_for_title
kill -TERM "$GAME_PID"
wait_for_end 2
[ "$CODE" -eq 0 ] || fail "SIGTERM gave exit code $CODE"
expect_banner

# 3. No display.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME" \
  >"$WORK/out" 2>"$WORK/err" || rc=$?
[ "$rc" -eq 1 ] || fail "without a display the exit code was $rc, not 1"
grep -qF "BGI Error: Graphics not initialized (use InitGraph)" "$WORK/out" ||
  fail "without a display the graphics line is missing"
expect_banner

echo "real_machine_e2e: 3 passed, 0 failed"
