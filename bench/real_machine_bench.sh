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
WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""

cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "real_machine_bench: $*" >&2
  exit 1
}

# User and system time of the game so far, in clock ticks.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"
}

now() {
  date +%s.%N
}

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
i=0
while [ ! -s "$WORK/display" ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && fail "Xvfb did not start"
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY

cd "$GAME_DIR"
WELLENFLOH_TRACE="$WORK/trace" SDL_AUDIODRIVER=dummy ./wellenfloh >"$WORK/out" 2>"$WORK/err" &
GAME_PID=$!
timeout 20 xdotool search --sync --name '^WELLENFLOH$' >/dev/null || fail "no window"
sleep 2  # past start-up and the composing of the title

ticks_start=$(cpu_ticks)
time_start=$(now)
sleep "$PLAY_SECONDS"
ticks_end=$(cpu_ticks)
time_end=$(now)

kill -TERM "$GAME_PID"
code=0
wait "$GAME_PID" || code=$?
GAME_PID=""
[ "$code" -eq 0 ] || fail "the game ended with code $code on SIGTERM"

awk -v ticks=$((ticks_end - ticks_start)) -v hz="$(getconf CLK_TCK)" \
  -v from="$time_start" -v to="$time_end" 'BEGIN {
  cpu = ticks / hz
  printf "CPU: %.2f %% of one core (%.2f s in %.1f s of play on the title screen)\n",
    100 * cpu / (to - from), cpu, to - from
}'

# Periods between the ends of consecutive menu frames; the first frame of a
# loop may be short, so its end only starts the count.
sed -n 's/^{"t":\([0-9.]*\),"loop":"menu".*/\1/p' "$WORK/trace" |
  awk 'NR > 1 { printf "%.3f\n", $1 - last } { last = $1 }' | sed 1d | sort -n >"$WORK/periods"
frames=$(wc -l <"$WORK/periods")
[ "$frames" -gt 10 ] || fail "only $frames menu frames in the trace"
awk -v n="$frames" '
  function at(p) { i = int(p * (n - 1) + 0.5) + 1; return v[i] }
  { v[NR] = $1 }
  END {
    printf "menu frames: %d periods, median %.2f ms, 1st percentile %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
      n, at(0.5), at(0.01), at(0.99), v[n]
  }' "$WORK/periods"
