#!/bin/sh
# The real game in a real X server (Xvfb), played with real key events
# (xdotool), with SDL's dummy sound driver. Runs in the folder that holds the
# sprite files; $1 is the wellenfloh binary, $2 the scenario, each with an X
# server and games of its own (ctest runs each as a test of its own):
#
#   ende         The title appears in the window (water and name box in
#                their colours), cursor right twice and Enter choose "Ende",
#                Esc on the text screen after it: exit code 0, banner on
#                standard output.
#   sigterm      SIGTERM during the title menu ends the program at once with
#                code 0.
#   no_display   Without a display the program ends with the graphics
#                library's line and exit code 1.
#   held_key     In level 1 a cursor key held for 1.2 s repeats after half a
#                second, and the fish stops as soon as it is let go of.
#   pause        The Pause key stops the frames, with a mark over the
#                picture; the next key goes on without reaching the game,
#                and the frames' times go on from where they stood.
#   settings     --window opens the window at that size for one run;
#                Alt+Enter is remembered; a line the window does not take
#                gives one line on stderr, the others count, and one
#                Ctrl+Minus rewrites the volume alone.
#   screenshots  Ctrl+S writes the picture as shown into the pictures
#                folder; Ctrl+S and Ctrl+A make the pictures and documents
#                folders that are missing (those above them for the user
#                alone) and save there.
#   end_screen   The window shows the text screen with the banner; Enter
#                there plays again, and without an answer the program ends
#                by itself.
#   faults       DISPLAY unset gives the graphics line and code 1 (no
#                invisible stand-in display); a sound library's own lines
#                stay off the terminal; SIGSTOP and SIGCONT, and fullscreen
#                turned on and off quickly, and the game plays on; the X
#                server going away mid-game ends the program within a second
#                with code 0.
set -eu

GAME=$1
SCENARIO=$2
TEST=real_machine_e2e.$SCENARIO
WORK=$(mktemp -d)
. "$(dirname "$0")/x_session.sh"
# Every run reads the machine's settings and may write them: those of these
# runs stay in the test's own folder, away from the user's.
SETTINGS=$XDG_CONFIG_HOME/wellenfloh/settings

# The frame trace's "t" (whole ms) and fish x of each frame of level 1 from
# ms $1 on.
level_frames() {
  sed -n 's/^{"t":\([0-9]*\)\.[0-9]*,"loop":"level".*"player":\[\([0-9-]*\),.*/\1 \2/p' \
    "$WORK/trace.jsonl" | awk -v from="$1" '$1 >= from'
}

last_frame_ms() {
  tail -n 1 "$WORK/trace.jsonl" | sed 's/^{"t":\([0-9]*\).*/\1/'
}

# A game started and led into level 1 with "Spielbeginn".
start_level() {
  start_game
  wait_for_title
  focus_window
  xdotool key Return
  wait_for_loop level 60
}

# "Ende" where the window's picture cannot be looked at (fullscreen without a
# window manager): Esc a second later, when the text screen is up. Should it
# come too early, the text screen ends the program by itself.
choose_ende_unseen() {
  focus_window
  xdotool key --delay 100 Right Right Return
  sleep 1
  xdotool key Escape
}

window_size() {
  xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p'
}

ende() {
  start_game
  wait_for_title
  choose_ende
  wait_for_end 10
  [ "$CODE" -eq 0 ] || fail "\"Ende\" gave exit code $CODE"
  expect_banner
}

sigterm() {
  start_game
  wait_for_title
  kill -TERM "$GAME_PID"
  wait_for_end 2
  [ "$CODE" -eq 0 ] || fail "SIGTERM gave exit code $CODE"
  expect_banner
}

no_display() {
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME" \
    >"$WORK/out" 2>"$WORK/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "without a display the exit code was $rc, not 1"
  grep -qF "BGI Error: Graphics not initialized (use InitGraph)" "$WORK/out" ||
    fail "without a display the graphics line is missing"
  expect_banner
}

# The number of level frames from ms $1 up to (not with) ms $2.
frames_between() {
  level_frames "$1" | awk -v to="$2" '$1 < to { n++ } END { print n + 0 }'
}

# True once the trace has a level frame after ms $1.
frame_after() { [ -n "$(level_frames $(($1 + 1)))" ]; }

held_key() {
  start_level
  sleep 0.5
  held=$(last_frame_ms)
  xdotool keydown Right
  sleep 1.2
  down_until=$(last_frame_ms)
  xdotool keyup Right
  released=$(last_frame_ms)
  poll 100 0.1 frame_after $((released + 700)) || fail "the level stopped after the key was let go of"
  # Steps of 50 pixels while the key was down: the press, then from 500 ms a
  # repeat whenever the game has read the one before, one a frame, in every
  # frame until the key is let go of; none from 200 ms after the frame the
  # release fell in. The frames' times are the game's own, so a loaded
  # machine's late frames or key events change how many frames the key was
  # down for, not what each of them does.
  after=$(level_frames $((released + 165 + 200)) | awk '{ print $2 }' | sort -u | wc -l)
  [ "$after" -eq 1 ] || fail "the fish moved on after the key was let go of: $(level_frames "$released" | head -n 8 | tr '\n' ' ')"
  steps=$(level_frames "$held" | awk 'NR == 1 { from = $2 } { to = $2 } END { print (to - from) / 50 }')
  first=$(level_frames "$held" | awk 'NR == 1 { x = $2 } $2 != x { print $1; exit }')
  [ -n "$first" ] || fail "a key held for 1.2 s did not move the fish"
  second=$(level_frames "$first" | awk 'NR == 1 { x = $2 } $2 != x { print $1; exit }')
  [ -n "$second" ] || fail "a key held for 1.2 s did not repeat"
  [ $((second - first)) -ge 400 ] || fail "the first repeat came $((second - first)) ms after the press"
  # Every frame from half a second after the press (and a frame more, for
  # where in its frame the key came) to the last one seen while the key was
  # down took a step; none took two.
  least=$((1 + $(frames_between $((first + 500 + 165)) $((down_until + 1)))))
  most=$((1 + $(frames_between $((first + 1)) $((released + 165 + 200)))))
  [ "$steps" -ge "$least" ] && [ "$steps" -le "$most" ] ||
    fail "a key held for 1.2 s moved the fish $steps steps, not $least to $most: $(level_frames "$held" | tr '\n' ' ')"
}

pause() {
  start_level
  xdotool key Pause
  poll 100 0.1 pause_mark_shown || fail "no pause mark"
  lines=$(wc -l <"$WORK/trace.jsonl")
  stood=$(last_frame_ms)
  sleep 1
  [ "$(wc -l <"$WORK/trace.jsonl")" -eq "$lines" ] || fail "frames ran in the pause"
  x=$(level_frames 0 | tail -n 1 | awk '{ print $2 }')
  xdotool key Left
  poll 100 0.1 frame_after "$stood" || fail "no frame after the pause"
  # The pause took more than a second: a clock that had gone on in it would
  # put the next frame a second or more after the last.
  went_on=$(level_frames $((stood + 1)) | head -n 1 | awk '{ print $1 }')
  [ $((went_on - stood)) -lt 1000 ] || fail "after the pause the frames went on at $went_on, from $stood"
  [ "$(level_frames 0 | tail -n 1 | awk '{ print $2 }')" -eq "$x" ] ||
    fail "the key that ended the pause moved the fish"
  poll 50 0.1 pause_mark_gone || fail "the pause mark stayed"
  kill -TERM "$GAME_PID"
  wait_for_end 2
}

settings() {
  start_game --window 800x600
  wait_for_title
  [ "$(window_size)" = 800x600 ] || fail "--window 800x600 opened a window of $(window_size)"
  focus_window
  xdotool key alt+Return
  sleep 0.5
  choose_ende_unseen
  wait_for_end 10
  grep -qx 'fullscreen = yes' "$SETTINGS" || fail "fullscreen was not remembered: $(cat "$SETTINGS")"
  grep -qx 'window = auto' "$SETTINGS" || fail "--window was remembered: $(cat "$SETTINGS")"
  # Xvfb has no window manager to make the window as large as the screen, so
  # the fullscreen picture is not looked at here: the run starts and ends,
  # and leaves the remembered settings as they were.
  cp "$SETTINGS" "$WORK/settings.before"
  start_game
  wait_for_loop menu 30
  choose_ende_unseen
  wait_for_end 10
  cmp -s "$SETTINGS" "$WORK/settings.before" || fail "a run without changes changed the settings"
  # A line the window does not take is named, the others count, and one
  # Ctrl+Minus writes the volume the player heard, one step down.
  printf 'volume = 80\nwindow = enormous\n' >"$SETTINGS"
  start_game
  wait_for_title
  focus_window
  xdotool key ctrl+minus
  choose_ende
  wait_for_end 10
  [ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q "$SETTINGS, line 2: window needs" "$WORK/err" ||
    fail "a settings line not taken did not give one line on stderr"
  [ "$(cat "$SETTINGS")" = "$(printf 'volume = 70\nwindow = enormous')" ] ||
    fail "one Ctrl+Minus made the settings file $(cat "$SETTINGS")"
  rm "$SETTINGS"
}

# The pictures folder's files are written whole under their own name.
screenshot_written() {
  set -- "$WORK"/pictures/wellenfloh-*.png
  [ -f "$1" ]
}

# A screenshot and a recording, each in a folder that was missing, are
# written and named on stderr.
both_saved_in_new_folders() {
  set -- "$WORK"/new/Bilder/wellenfloh-*.png "$WORK"/new/Dokumente/wellenfloh-*.wfr
  [ -f "$1" ] && [ -f "$2" ] && grep -q "recording saved in" "$WORK/err"
}

screenshots() {
  mkdir "$WORK/pictures"
  XDG_PICTURES_DIR=$WORK/pictures start_game --window 800x600
  wait_for_title
  focus_window
  xdotool key ctrl+s
  poll 100 0.1 screenshot_written || fail "Ctrl+S wrote no screenshot"
  choose_ende
  wait_for_end 10
  set -- "$WORK"/pictures/wellenfloh-*.png
  [ "$("$CONVERT" "$1" -format '%w %h' info:)" = "800 600" ] || fail "the screenshot is not the window's picture"
  [ "$(ega_pixel 160 145 "$1")" = 00AAAA ] || fail "the screenshot does not show the title"
  XDG_PICTURES_DIR=$WORK/new/Bilder XDG_DOCUMENTS_DIR=$WORK/new/Dokumente start_game
  wait_for_title
  focus_window
  xdotool key ctrl+s ctrl+a
  poll 100 0.1 both_saved_in_new_folders || fail "Ctrl+S and Ctrl+A saved nothing where the folders were missing: $(cat "$WORK/err")"
  choose_ende
  wait_for_end 10
  set -- "$WORK"/new/Bilder/wellenfloh-*.png "$WORK"/new/Dokumente/wellenfloh-*.wfr
  [ "$(stat -c %a "$WORK/new")" = 700 ] || fail "the folder made above the pictures is not the user's alone"
  grep -q "screenshot $1" "$WORK/err" && grep -q "recording saved in $2" "$WORK/err" ||
    fail "stderr does not name the files saved: $(cat "$WORK/err")"
}

# Enter on the text screen plays again; unanswered, it ends the program
# after a while.
end_screen() {
  start_game
  wait_for_title
  focus_window
  xdotool key --delay 100 Right Right Return
  wait_for_end_screen
  xdotool key Return
  wait_for_title
  xdotool key --delay 100 Right Right Return
  start=$(date +%s)
  wait_for_end 10
  [ "$CODE" -eq 0 ] || fail "the second run gave exit code $CODE"
  [ $(($(date +%s) - start)) -ge 5 ] || fail "the text screen did not wait for an answer"
  [ "$(grep -cF "$BANNER" "$WORK/out")" -eq 2 ] || fail "Enter on the text screen did not run the program again"
}

trace_lines() { wc -l <"$WORK/trace.jsonl"; }

# True once more than $2 frames have run since the trace had $1 lines.
frames_since() { [ "$(trace_lines)" -gt $(($1 + $2)) ]; }

faults() {
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 10 "$GAME" \
    >"$WORK/out" 2>"$WORK/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "with DISPLAY unset the exit code was $rc, not 1"
  grep -qF "BGI Error: Graphics not initialized (use InitGraph)" "$WORK/out" ||
    fail "with DISPLAY unset the graphics line is missing"
  [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "with DISPLAY unset stderr had more than our line"

  # ALSA without a card prints lines of its own; where a card is there, the
  # game plays with sound and says nothing.
  SDL_AUDIODRIVER=alsa "$GAME" >"$WORK/out" 2>"$WORK/err" &
  GAME_PID=$!
  wait_for_window
  wait_for_title
  choose_ende
  wait_for_end 10
  [ "$(wc -l <"$WORK/err")" -le 1 ] && ! grep -qv '^wellenfloh: no sound device' "$WORK/err" ||
    fail "the sound library's own lines reached the terminal"

  start_game
  wait_for_title
  kill -STOP "$GAME_PID"
  sleep 2
  before=$(trace_lines)
  sleep 0.5
  [ "$(trace_lines)" -eq "$before" ] || fail "the game ran on while stopped"
  kill -CONT "$GAME_PID"
  poll 100 0.1 frames_since "$before" 4 || fail "the game did not go on after SIGCONT"
  focus_window
  xdotool key --delay 60 alt+Return alt+Return alt+Return alt+Return alt+Return alt+Return
  # Without a window manager Xvfb leaves the window's picture where SDL's
  # fullscreen put it, so the game is checked by its frames and its keys.
  before=$(trace_lines)
  poll 100 0.1 frames_since "$before" 3 || fail "fullscreen on and off stopped the game"
  choose_ende_unseen
  wait_for_end 10
  [ "$CODE" -eq 0 ] || fail "\"Ende\" after fullscreen on and off gave exit code $CODE"

  start_game
  wait_for_title
  focus_window
  xdotool key Return # "Spielbeginn": the start animation and the level
  wait_for_loop start-dots 10
  kill "$XVFB_PID"
  XVFB_PID=""
  wait_for_end 1
  [ "$CODE" -eq 0 ] || fail "the X server going away gave exit code $CODE"
  grep -qF "the display is gone" "$WORK/err" || fail "the X server going away was not reported"
}

case $SCENARIO in
  ende | sigterm | no_display | held_key | pause | settings | screenshots | end_screen | faults) ;;
  *) fail "no scenario $SCENARIO" ;;
esac
start_x_server
"$SCENARIO"
echo "$TEST: passed"
