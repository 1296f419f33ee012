#!/bin/sh
# The real game idling on the title screen for a while under Xvfb, with
# SDL's dummy sound driver (which asks for samples in real time like a sound
# card). Reports the CPU time the game takes per second of play (goal: under
# 2 % of one core) and, from its frame trace, the period of the menu frames
# (goal: median 164.8 ms, 99th percentile within 1 ms of it).
#
#   bench/real_machine_bench.sh [GAME_DIR [SECONDS]]
#
# GAME_DIR holds wellenfloh and the sprite files (default build/game);
# SECONDS defaults to 60.
set -eu

GAME_DIR=$(cd "${1:-build/game}" && pwd)
PLAY_SECONDS=${2:-60}
GAME=$GAME_DIR/wellenfloh
WORK=$(mktemp -d)
TEST=real_machine_bench
. "$(dirname "$0")/../tests/e2e/x_session.sh"
. "$(dirname "$0")/menu_periods.sh"

# User and system time of the game so far, in clock ticks.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"
}

now() {
  date +%s.%N
}

start_x_server
cd "$GAME_DIR"
start_game
sleep 2  # past start-up and the composing of the title

ticks_start=$(cpu_ticks)
time_start=$(now)
sleep "$PLAY_SECONDS"
ticks_end=$(cpu_ticks)
time_end=$(now)

kill -TERM "$GAME_PID"
wait_for_end 10
[ "$CODE" -eq 0 ] || fail "the game ended with code $CODE on SIGTERM"

awk -v ticks=$((ticks_end - ticks_start)) -v hz="$(getconf CLK_TCK)" \
  -v from="$time_start" -v to="$time_end" 'BEGIN {
  cpu = ticks / hz
  printf "CPU: %.2f %% of one core (%.2f s in %.1f s of play on the title screen)\n",
    100 * cpu / (to - from), cpu, to - from
}'

menu_periods "$WORK/trace.jsonl" "menu frames"
