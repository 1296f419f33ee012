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
#   4. Settings: --window opens the window at that size for one run;
#      Alt+Enter is remembered; a damaged settings file gives one line on
#      stderr and the game plays.
#   5. Ctrl+S writes the picture as shown into the pictures folder; without
#      that folder it gives one line on stderr, and the game plays on.
#   6. The end: the window shows the text screen with the banner; Enter
#      there plays again, and without an answer the program ends by itself.
#   7. Faults: DISPLAY unset gives the graphics line and code 1 (no
#      invisible stand-in display); a sound library's own lines stay off the
#      terminal; SIGSTOP and SIGCONT, and fullscreen turned on and off
#      quickly, and the game plays on; the X server going away mid-game ends
#      the program within a second with code 0.
set -eu

GAME=$1
WORK=$(mktemp -d)
# The machine's settings of these runs stay in the test's own folder.
XDG_CONFIG_HOME=$WORK/config
export XDG_CONFIG_HOME
SETTINGS=$XDG_CONFIG_HOME/wellenfloh/settings
XVFB_PID=""
GAME_PID=""
BANNER="KNOPFWERKE Software & CO."
# ImageMagick's own convert, in case another program of that name comes first.
CONVERT=$(command -v convert-im6.q16 || command -v convert)

cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "real_machine_e2e: $*" >&2
  for f in out err; do
    [ -s "$WORK/$f" ] && { echo "--- game std$f:" >&2; cat "$WORK/$f" >&2; }
  done
  exit 1
}

start_x_server() {
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  i=0
  while [ ! -s "$WORK/display" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$WORK/display")
  export DISPLAY
}

start_game() {
  SDL_AUDIODRIVER=dummy "$GAME" "$@" >"$WORK/out" 2>"$WORK/err" &
  GAME_PID=$!
  WINDOW=$(timeout 20 xdotool search --sync --name '^WELLENFLOH$' | head -n 1) ||
    fail "no window titled WELLENFLOH"
}

# Waits up to $1 seconds for the game to end; its exit code in CODE.
wait_for_end() {
  i=0
  while kill -0 "$GAME_PID" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt $(($1 * 10)) ] && fail "the game did not end within $1 s"
    sleep 0.1
  done
  CODE=0
  wait "$GAME_PID" || CODE=$?
  GAME_PID=""
}

# The colour, as RRGGBB, of EGA pixel ($1, $2) in the window picture $3: the
# 640 x 200 page is shown at 4:3, centred.
ega_pixel() {
  set -- "$1" "$2" "$3" $("$CONVERT" "$3" -format '%w %h' info:)
  w=$4 h=$5
  if [ $((w * 3)) -gt $((h * 4)) ]; then pw=$((h * 4 / 3)) ph=$h; else pw=$w ph=$((w * 3 / 4)); fi
  x=$(((w - pw) / 2 + (2 * $1 + 1) * pw / 1280))
  y=$(((h - ph) / 2 + (2 * $2 + 1) * ph / 400))
  "$CONVERT" "$3" -format "%[hex:p{$x,$y}]" info:
}

# True once the title shows water and the cyan name box.
title_shown() {
  import -window "$WINDOW" "$WORK/title.png" 2>/dev/null || return 1
  [ "$(ega_pixel 480 130 "$WORK/title.png")" = 5555FF ] &&
    [ "$(ega_pixel 320 165 "$WORK/title.png")" = 5555FF ] &&
    [ "$(ega_pixel 160 145 "$WORK/title.png")" = 00AAAA ] &&
    [ "$(ega_pixel 450 145 "$WORK/title.png")" = 00AAAA ]
}

wait_for_title() {
  i=0
  until title_shown; do
    i=$((i + 1))
    [ $i -gt 40 ] && fail "the title did not appear (last screenshot: water $(ega_pixel 480 130 "$WORK/title.png"), box $(ega_pixel 160 145 "$WORK/title.png"))"
    sleep 0.5
  done
}

expect_banner() {
  grep -qF "$BANNER" "$WORK/out" || fail "no banner on standard output"
}

start_x_server

# 1. "Ende" from the menu.
start_game
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 100 Right Right Return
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

# "Ende", and Esc on the text screen that follows.
choose_ende() {
  xdotool windowfocus --sync "$WINDOW"
  xdotool key --delay 100 Right Right Return
  sleep 1
  xdotool key Escape
  wait_for_end 10
  [ "$CODE" -eq 0 ] || fail "\"Ende\" gave exit code $CODE"
}

window_size() {
  xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p'
}

# 4. Settings.
start_game --window 800x600
wait_for_title
[ "$(window_size)" = 800x600 ] || fail "--window 800x600 opened a window of $(window_size)"
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+Return
sleep 0.5
choose_ende
grep -qx 'fullscreen = yes' "$SETTINGS" || fail "fullscreen was not remembered: $(cat "$SETTINGS")"
grep -qx 'window = auto' "$SETTINGS" || fail "--window was remembered: $(cat "$SETTINGS")"
# Xvfb has no window manager to make the window as large as the screen, so
# the fullscreen picture is not looked at here: the run starts and ends, and
# leaves the remembered settings as they were.
cp "$SETTINGS" "$WORK/settings.before"
start_game
sleep 3
choose_ende
cmp -s "$SETTINGS" "$WORK/settings.before" || fail "a run without changes changed the settings"
printf 'volume = 80\nwindow = enormous\n' >"$SETTINGS"
start_game
wait_for_title
choose_ende
[ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q "ignoring $SETTINGS" "$WORK/err" ||
  fail "a damaged settings file did not give one line on stderr"
rm "$SETTINGS"

# 5. Screenshots.
mkdir "$WORK/pictures"
XDG_PICTURES_DIR=$WORK/pictures start_game --window 800x600
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key ctrl+s
sleep 1
choose_ende
set -- "$WORK"/pictures/wellenfloh-*.png
[ -f "$1" ] || fail "Ctrl+S wrote no screenshot"
[ "$("$CONVERT" "$1" -format '%w %h' info:)" = "800 600" ] || fail "the screenshot is not the window's picture"
[ "$(ega_pixel 160 145 "$1")" = 00AAAA ] || fail "the screenshot does not show the title"
XDG_PICTURES_DIR=$WORK/no-such-folder start_game
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key ctrl+s
sleep 1
choose_ende
[ "$(wc -l <"$WORK/err")" -eq 1 ] && grep -q "no screenshot in $WORK/no-such-folder" "$WORK/err" ||
  fail "a missing pictures folder did not give one line on stderr"

# 6. The text screen at the end.
text_pixel() {  # the colour at text column $1, row $2, pixel row $3 of the cell
  ega_pixel $(($1 * 8 + $4)) $(($2 * 8 + $3)) "$WORK/end.png"
}
start_game
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 100 Right Right Return
sleep 1.5
import -window "$WINDOW" "$WORK/end.png"
# Row 1 holds "KNOPFWERKE": the K's upright is lit in each of its rows, the
# cell beside the banner's last character is dark.
[ "$(text_pixel 0 1 3 1)" = AAAAAA ] && [ "$(text_pixel 40 1 3 1)" = 000000 ] ||
  fail "the end did not show the text screen"
xdotool key Return
wait_for_title
xdotool key --delay 100 Right Right Return
start=$(date +%s)
wait_for_end 10
[ "$CODE" -eq 0 ] || fail "the second run gave exit code $CODE"
[ $(($(date +%s) - start)) -ge 5 ] || fail "the text screen did not wait for an answer"
[ "$(grep -cF "$BANNER" "$WORK/out")" -eq 2 ] || fail "Enter on the text screen did not run the program again"

# 7. Faults.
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
WINDOW=$(timeout 20 xdotool search --sync --name '^WELLENFLOH$' | head -n 1) || fail "no window"
wait_for_title
choose_ende
[ "$(wc -l <"$WORK/err")" -le 1 ] && ! grep -qv '^wellenfloh: no sound device' "$WORK/err" ||
  fail "the sound library's own lines reached the terminal"

trace_lines() { wc -l <"$WORK/trace"; }
WELLENFLOH_TRACE=$WORK/trace start_game
wait_for_title
kill -STOP "$GAME_PID"
sleep 2
before=$(trace_lines)
sleep 0.5
[ "$(trace_lines)" -eq "$before" ] || fail "the game ran on while stopped"
kill -CONT "$GAME_PID"
sleep 1.5
[ "$(trace_lines)" -gt $((before + 4)) ] || fail "the game did not go on after SIGCONT"
xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 60 alt+Return alt+Return alt+Return alt+Return alt+Return alt+Return
# Without a window manager Xvfb leaves the window's picture where SDL's
# fullscreen put it, so the game is checked by its frames and its keys.
before=$(trace_lines)
sleep 1
[ "$(trace_lines)" -gt $((before + 3)) ] || fail "fullscreen on and off stopped the game"
choose_ende

start_game
wait_for_title
xdotool windowfocus --sync "$WINDOW"
xdotool key Return   # "Spielbeginn": the start animation and the level
sleep 3
kill "$XVFB_PID"
XVFB_PID=""
wait_for_end 1
[ "$CODE" -eq 0 ] || fail "the X server going away gave exit code $CODE"
grep -qF "the display is gone" "$WORK/err" || fail "the X server going away was not reported"

echo "real_machine_e2e: 7 passed, 0 failed"
