#!/bin/sh
# Recordings of real games: played in a real X server (Xvfb) with real key
# events (xdotool), recorded by the window, replayed by wellenfloh-sim and by
# the window. Runs in the folder that holds the sprite files; $1 is the
# wellenfloh binary, $2 wellenfloh-sim.
#
#   1. A game: the menu, the information box, the start, moves, shots, the
#      Pause key, speed changes and Esc in level 1, ended by SIGTERM while the
#      reef drains.
#      The sim's replay finds every frame's page as the window had it (the
#      checksums in the recording), the same frame trace apart from the time
#      stamps, and the same last page.
#   2. A run across midnight (the machine's clock set to 23:59:58), ended by
#      "Ende": the same in the sim.
#   3. The display goes away while the menu runs: what was recorded replays
#      in the sim up to its last frame, with the frames the window showed.
#   4. The window replays the game at 25 times the speed to the same frames
#      and the same last page, which stays on view until a key; any key
#      ends a replay at once.
#   5. The page replays the game, in Chromium and in Firefox, to the same
#      frames: each frame's page as the window had it; a run saved in the
#      page replays in the window up to where it was saved, as in the sim
#      (when the browser build is there, as make test makes it).
#
# The start of the game takes half a minute; 2 and 3 run on a second X
# server meanwhile.
set -eu

GAME=$1
SIM=$2
TEST=replay_e2e
WORK=$(mktemp -d)
. "$(dirname "$0")/x_session.sh"

# Starts the game as start_game does, with the keys' focus on its window.
start_focused_game() {
  start_game "$@"
  focus_window
}

keys() {
  xdotool key --delay 200 "$@"
}

# The frame trace without its time stamps, which are the machine's own.
untimed() {
  sed 's/^{"t":[0-9.]*,/{/' "$1"
}

# Replays $1 in the sim and checks it against the window's trace $2 and last
# page $3, and the exit code $4.
expect_sim_replay() {
  rc=0
  "$SIM" --replay "$WORK/$1" --trace "$WORK/sim.jsonl" --final-shot "$WORK/sim.png" \
    >"$WORK/sim.out" 2>"$WORK/sim.err" || rc=$?
  [ "$rc" -eq "$4" ] || fail "the sim's replay of $1 ended with $rc, not $4"
  [ ! -s "$WORK/sim.err" ] || fail "the sim's replay of $1 said something"
  untimed "$WORK/$2" >"$WORK/window.frames"
  untimed "$WORK/sim.jsonl" >"$WORK/sim.frames"
  cmp -s "$WORK/window.frames" "$WORK/sim.frames" ||
    fail "the replay's frames differ from the window's ($(wc -l <"$WORK/window.frames") and $(wc -l <"$WORK/sim.frames") frames)"
  cmp -s "$WORK/$3" "$WORK/sim.png" || fail "the replay's last page differs from the window's"
}

start_x_server side
SIDE_X=$XVFB_PID
start_x_server main

# 1. A game, to its start.
TRACE=game.jsonl LAST=game.png
start_focused_game --record "$WORK/game.wfr"
wait_for_loop menu 10
keys Right Return      # the information box
sleep 1
keys space             # closes it
keys Left Return       # "Spielbeginn"
sleep 1
OTHER_PIDS=$GAME_PID GAME_PID="" MAIN_WINDOW=$WINDOW

# 2. Across midnight, ended by "Ende".
use_x_server side
TRACE=midnight.jsonl LAST=midnight.png
WELLENFLOH_CLOCK=23:59:58.00 start_focused_game --record "$WORK/midnight.wfr"
wait_for_loop menu 10
sleep 3
keys Right Return space Right Return
wait_for_end 10
[ "$CODE" -eq 0 ] || fail "\"Ende\" ended the midnight run with $CODE, not 0"
grep -q '"t":[0-9.]*,"loop":"menu","frame":[0-9]*,' "$WORK/midnight.jsonl" || fail "no menu frames"
expect_sim_replay midnight.wfr midnight.jsonl midnight.png 0

# 3. The display goes away.
TRACE=lost.jsonl LAST=""
start_focused_game --record "$WORK/lost.wfr"
wait_for_loop menu 10
sleep 2
kill "$SIDE_X"
wait_for_end 10
rc=0
"$SIM" --replay "$WORK/lost.wfr" --trace "$WORK/sim.jsonl" >"$WORK/sim.out" 2>"$WORK/sim.err" || rc=$?
[ "$rc" -eq 4 ] || fail "the replay of a run whose display went away ended with $rc, not 4"
held=$(sed -n 's/^wellenfloh-sim: the recording ends at frame \([0-9]*\), before the run did$/\1/p' "$WORK/sim.err")
[ "${held:-0}" -gt 5 ] || fail "the replay of a run whose display went away held ${held:-no} frames"
untimed "$WORK/sim.jsonl" >"$WORK/sim.frames"
untimed "$WORK/lost.jsonl" | head -n "$held" >"$WORK/window.frames"
cmp -s "$WORK/window.frames" "$WORK/sim.frames" || fail "the replay's frames differ from those the window showed"

# 1. The game, played: moves, shots, speed changes, Esc; SIGTERM while the
# reef drains.
use_x_server main
TRACE=game.jsonl LAST=game.png GAME_PID=$OTHER_PIDS OTHER_PIDS="" WINDOW=$MAIN_WINDOW
wait_for_loop level 45
keys Up Up Right Right space
# The machine's pause: no frame runs, and the key that ends it is the
# machine's; neither is in the recording, and the replay does not notice.
keys Pause
poll 100 0.1 pause_mark_shown || fail "no pause mark"
paused=$(wc -l <"$WORK/game.jsonl")
sleep 1
[ "$(wc -l <"$WORK/game.jsonl")" -eq "$paused" ] || fail "frames ran in the pause"
keys x
keys plus plus Down Left minus space Up Escape
wait_for_loop drain 10
sleep 1
kill -TERM "$GAME_PID"
wait_for_end 5
[ "$CODE" -eq 0 ] || fail "the game ended with $CODE, not 0"
[ "$(grep -c '"loop":"level"' "$WORK/game.jsonl")" -ge 3 ] || fail "fewer than 3 level frames"
size=$(wc -c <"$WORK/game.wfr")
[ "$size" -lt 100000 ] || fail "the recording takes $size bytes"
frames=$(wc -l <"$WORK/game.jsonl")
expect_sim_replay game.wfr game.jsonl game.png 0

# 4. The window replays the game, fast, and stays on its last picture until
#    a key; a key ends a replay.
TRACE=window.jsonl LAST=window.png
start_focused_game --replay "$WORK/game.wfr" --speed 25
replayed() { [ "$(wc -l <"$WORK/window.jsonl")" -ge "$frames" ]; }
poll 300 0.1 replayed || fail "the window's replay did not reach its last frame"
sleep 2
! game_ended || fail "the window closed at the replay's end, before a key"
import -window "$WINDOW" "$WORK/held.png" || fail "no picture of the replay's end"
[ "$(ega_pixel 480 130 "$WORK/held.png")" != 000000 ] || fail "the replay's end shows no water"
keys x
wait_for_end 3
[ "$CODE" -eq 0 ] || fail "the window's replay ended with $CODE, not 0"
cmp -s "$WORK/game.png" "$WORK/window.png" || fail "the window's replay ended on another page"
untimed "$WORK/game.jsonl" >"$WORK/window.frames"
untimed "$WORK/window.jsonl" >"$WORK/replay.frames"
cmp -s "$WORK/window.frames" "$WORK/replay.frames" || fail "the window's replay has other frames"
start_focused_game --replay "$WORK/game.wfr"
wait_for_loop menu 10
keys x
wait_for_end 3
[ "$CODE" -eq 0 ] || fail "a key ended the replay with $CODE, not 0"

# 5. The page replays the game.
WEB_DIR=${WELLENFLOH_WEB_DIR:-$(dirname "$0")/../../build/web}
if [ -f "$WEB_DIR/wellenfloh.wasm" ]; then
  PAGE="node $(dirname "$0")/../web/page_recordings.mjs"
  WELLENFLOH_WEB_DIR=$WEB_DIR $PAGE replay "$WORK/game.wfr" >"$WORK/page.out" 2>&1 ||
    fail "the page could not replay the game: $(cat "$WORK/page.out")"
  [ "$(grep -cxF -e "chromium: Die Wiedergabe ist zu Ende ($frames Bilder)." \
        -e "firefox: Die Wiedergabe ist zu Ende ($frames Bilder)." "$WORK/page.out")" -eq 2 ] ||
    fail "the page's replays of the game: $(cat "$WORK/page.out")"
  WELLENFLOH_WEB_DIR=$WEB_DIR $PAGE record 20 "$WORK/page.wfr" >"$WORK/page.out" 2>&1 ||
    fail "the page could not save a run: $(cat "$WORK/page.out")"
  rc=0
  "$SIM" --replay "$WORK/page.wfr" >"$WORK/sim.out" 2>"$WORK/sim.err" || rc=$?
  held=$(sed -n 's/^wellenfloh-sim: the recording ends at frame \([0-9]*\), before the run did$/\1/p' "$WORK/sim.err")
  [ "$rc" -eq 4 ] && [ "${held:-0}" -ge 20 ] || fail "the sim's replay of the page's run: $rc, ${held:-no} frames"
  TRACE=pagereplay.jsonl LAST=""
  # At 1x: the window must stay long enough to be found.
  start_focused_game --replay "$WORK/page.wfr"
  wait_for_end 20
  [ "$CODE" -eq 4 ] || fail "the window's replay of the page's run ended with $CODE, not 4"
  [ "$(wc -l <"$WORK/pagereplay.jsonl")" -eq "$held" ] || fail "the window replayed another number of the page's frames"
  grep -qx "wellenfloh: the recording ends at frame $held, before the run did" "$WORK/err" ||
    fail "the window did not say where the page's run ends"
  pages=5
else
  echo "replay_e2e: no browser build in $WEB_DIR, so the page's replay is left out"
  pages=4
fi

echo "replay_e2e: $pages passed, 0 failed (the game's recording: $size bytes for $frames frames)"
