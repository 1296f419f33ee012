#!/bin/sh
# The best runs kept by the window: a game played to its end in a real X
# server (Xvfb) with real key events is proven and kept, shows in the end
# screen's panel and in --best with the score the sim's --verify proves of
# the kept recording, and --replay-best replays it to its last picture,
# which stays until a key; for an English locale the panel speaks English.
# Runs in the folder that holds the sprite files;
# $1 is the wellenfloh binary, $2 wellenfloh-sim.
set -eu

GAME=$1
SIM=$2
TEST=best_runs_e2e
WORK=$(mktemp -d)
. "$(dirname "$0")/x_session.sh"

start_x_server main

# A game: Enter on the menu, then nothing until the fish are gone.
TRACE=game.jsonl
start_game
wait_for_title
focus_window
xdotool key Return
wait_for_loop level 60
wait_for_end_screen_within() {
  poll "$1" 1 end_screen_shown || fail "the text screen did not appear at the game's end"
}
# The end screen ends the program by itself a few seconds on, which a busy
# machine may spend before its picture is taken: a pause holds it (the next
# key ends the pause and is not typed), then the panel has a second to be
# drawn whole. import is bounded: with no window it waits for a click.
hold_end_screen() {
  xdotool key Pause
  sleep 1
}
wait_for_end_screen_within 120
hold_end_screen
timeout 10 import -window "$WINDOW" "$WORK/panel.png" || fail "no picture of the end screen's panel"
[ -n "${WELLENFLOH_SHOTS:-}" ] && cp "$WORK/panel.png" "$WELLENFLOH_SHOTS/end-panel.png"
# The panel's heading, right of the banner: "Bestenlis…", nine cells lit.
[ "$(text_cells 4 42 9 "$WORK/panel.png")" = 111111111 ] || fail "the panel's heading is not German"
xdotool key Pause Escape
wait_for_end 10

kept=$(ls "$XDG_DATA_HOME"/wellenfloh/*.wfr)
[ "$(echo "$kept" | wc -l)" -eq 1 ] || fail "the game was not kept: $kept"
proven=$("$SIM" --verify "$kept" | sed 's/.*"score":\([0-9-]*\),.*/\1/')
"$GAME" --best >"$WORK/best" 2>"$WORK/err" || fail "--best failed"
[ "$(wc -l <"$WORK/best")" -eq 1 ] || fail "--best lists $(wc -l <"$WORK/best") runs, not 1"
listed=$(awk '{ print $2 }' "$WORK/best")
[ "$listed" = "$proven" ] || fail "--best lists score $listed, the replay proves $proven"

# The kept game replays to its last picture, which stays until a key.
TRACE=replay.jsonl
start_game --replay-best 1 --speed 50
frames=$(wc -l <"$WORK/game.jsonl")
replayed() { [ "$(wc -l <"$WORK/replay.jsonl")" -ge "$frames" ]; }
poll 600 0.1 replayed || fail "the kept game did not replay to its last frame"
sleep 1
! game_ended || fail "the replay's window closed before a key"
focus_window
xdotool key x
wait_for_end 3

# In English for an English locale: "Best runs" over the two runs now kept
# (Enter, then Esc ends the game in its first level).
TRACE=english.jsonl
GAME_LANG=en_US.UTF-8
start_game
wait_for_title
focus_window
xdotool key Return
wait_for_loop level 60
xdotool key Escape
wait_for_end_screen_within 60
hold_end_screen
timeout 10 import -window "$WINDOW" "$WORK/english.png" || fail "no picture of the English panel"
[ -n "${WELLENFLOH_SHOTS:-}" ] && cp "$WORK/english.png" "$WELLENFLOH_SHOTS/end-panel-en.png"
[ "$(text_cells 4 42 9 "$WORK/english.png")" = 111101111 ] ||
  fail "the panel's heading is not \"Best runs\": $(text_cells 4 42 9 "$WORK/english.png")"
xdotool key Pause Escape
wait_for_end 10
echo "$TEST: passed (score $proven, $(wc -c <"$kept") bytes kept)"
