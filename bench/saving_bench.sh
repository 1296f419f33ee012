#!/bin/sh
# What saving the recording (Ctrl+A) costs the frames: two windows on the
# title screen side by side under Xvfb, each on an X server of its own, the
# second saving its recording once a second into a documents folder of its
# own. Reports the period of the menu frames of both (goal: the saving
# window's median within 1 ms of 164.78 ms, like the other's).
#
#   bench/saving_bench.sh [GAME_DIR [SECONDS]]
#
# GAME_DIR holds wellenfloh and the sprite files (default build/game);
# SECONDS defaults to 60.
set -eu

GAME_DIR=$(cd "${1:-build/game}" && pwd)
PLAY_SECONDS=${2:-60}
GAME=$GAME_DIR/wellenfloh
WORK=$(mktemp -d)
TEST=saving_bench
. "$(dirname "$0")/../tests/e2e/x_session.sh"
. "$(dirname "$0")/menu_periods.sh"

cd "$GAME_DIR"
start_x_server quiet
TRACE=quiet.jsonl start_game
QUIET_PID=$GAME_PID
OTHER_PIDS=$QUIET_PID
start_x_server saving
mkdir "$WORK/documents"
XDG_DOCUMENTS_DIR=$WORK/documents TRACE=saving.jsonl start_game
sleep 2  # past start-up and the composing of the title
xdotool windowfocus --sync "$WINDOW"

saves=0
end=$(($(date +%s) + PLAY_SECONDS))
while [ "$(date +%s)" -lt "$end" ]; do
  xdotool key ctrl+a
  saves=$((saves + 1))
  sleep 1
done

kill -TERM "$GAME_PID" "$QUIET_PID"
wait_for_end 10
GAME_PID=$QUIET_PID
wait_for_end 10
saved=$(find "$WORK/documents" -name '*.wfr' | wc -l)
[ "$saved" -gt 0 ] || fail "none of the $saves saves made a file"
echo "saved $saved recordings ($saves presses), the last $(wc -c <"$(find "$WORK/documents" -name '*.wfr' | sort | tail -n 1)") bytes"

for window in quiet saving; do
  menu_periods "$WORK/$window.jsonl" "$window window"
done
