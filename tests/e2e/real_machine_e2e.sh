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
#   4. In level 1 a cursor key held for 1.2 s repeats after half a second,
#      and the fish stops as soon as it is let go of.
#   5. The Pause key stops the frames, with a mark over the picture; the next
#      key goes on without reaching the game, and the frames' times go on
#      from where they stood.
set -eu

GAME=$1
TEST=real_machine_e2e
WORK=$(mktemp -d)
. "$(dirname "$0")/x_session.sh"

# The frame trace's "t" (whole ms) and fish x of each frame of level 1 from
# ms $1 on.
level_frames() {
  sed -n 's/^{"t":\([0-9]*\)\.[0-9]*,"loop":"level".*"player":\[\([0-9-]*\),.*/\1 \2/p' \
    "$WORK/trace.jsonl" | awk -v from="$1" '$1 >= from'
}

last_frame_ms() {
  tail -n 1 "$WORK/trace.jsonl" | sed 's/^{"t":\([0-9]*\).*/\1/'
}

wait_for_level() {
  i=0
  until grep -q '"loop":"level"' "$WORK/trace.jsonl" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 600 ] && fail "level 1 did not begin"
    sleep 0.1
  done
}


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

# 4. A held cursor key in level 1.
start_game
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key Return
wait_for_level
sleep 0.5
held=$(last_frame_ms)
xdotool keydown Right
sleep 1.2
xdotool keyup Right
released=$(last_frame_ms)
sleep 1
# Moves of 50 pixels while the key was down: the press, then from 500 ms a
# repeat whenever the game has read the one before, about 6 in all; none
# from 200 ms after the frame the release fell in.
moves=$(level_frames "$held" | awk 'NR > 1 && $2 != x { n++ } { x = $2 } END { print n + 0 }')
after=$(level_frames $((released + 165 + 200)) | awk '{ print $2 }' | sort -u | wc -l)
[ "$moves" -ge 6 ] && [ "$moves" -le 10 ] || fail "a key held for 1.2 s moved the fish $moves times"
[ "$after" -eq 1 ] || fail "the fish moved on after the key was let go of: $(level_frames "$released" | head -n 8 | tr '\n' ' ')"
first=$(level_frames "$held" | awk 'NR == 1 { x = $2 } $2 != x { print $1; exit }')
second=$(level_frames "$first" | awk 'NR == 1 { x = $2 } $2 != x { print $1; exit }')
[ $((second - first)) -ge 400 ] || fail "the first repeat came $((second - first)) ms after the press"

# 5. Pause in level 1.
xdotool key Pause
sleep 0.4
lines=$(wc -l <"$WORK/trace.jsonl")
stood=$(last_frame_ms)
import -window "$WINDOW" "$WORK/paused.png"
# The mark's black box at the picture's top left corner, its P in white.
[ "$("$CONVERT" "$WORK/paused.png" -format '%[hex:p{10,10}]' info:)" = 000000 ] &&
  [ "$("$CONVERT" "$WORK/paused.png" -format '%[hex:p{17,17}]' info:)" = FFFFFF ] ||
  fail "no pause mark"
sleep 1
[ "$(wc -l <"$WORK/trace.jsonl")" -eq "$lines" ] || fail "frames ran in the pause"
x=$(level_frames 0 | tail -n 1 | awk '{ print $2 }')
xdotool key Left
sleep 0.5
went_on=$(level_frames $((stood + 1)) | head -n 1 | awk '{ print $1 }')
[ -n "$went_on" ] && [ $((went_on - stood)) -lt 400 ] ||
  fail "after the pause the frames went on at ${went_on:-none}, from $stood"
[ "$(level_frames 0 | tail -n 1 | awk '{ print $2 }')" -eq "$x" ] ||
  fail "the key that ended the pause moved the fish"
import -window "$WINDOW" "$WORK/after.png"
[ "$("$CONVERT" "$WORK/after.png" -format '%[hex:p{10,10}]' info:)" != 000000 ] ||
  fail "the pause mark stayed"
kill -TERM "$GAME_PID"
wait_for_end 2

echo "real_machine_e2e: 5 passed, 0 failed"
