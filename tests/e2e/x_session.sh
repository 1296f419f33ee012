# The game in a real X server (Xvfb), driven with real key events (xdotool),
# with SDL's dummy sound driver; sourced by the tests that start the game.
# Before sourcing set GAME (the wellenfloh binary to start) and WORK (a
# temporary folder, removed at exit); fail names the test by TEST. The game's
# settings and best runs are kept in WORK, away from the user's own.

XVFB_PIDS=""
GAME_PID=""
OTHER_PIDS=""  # games a test keeps running while it starts another
XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
export XDG_CONFIG_HOME XDG_DATA_HOME
BANNER="KNOPFWERKE Software & CO."
# ImageMagick's own convert, in case another program of that name comes first.
CONVERT=$(command -v convert-im6.q16 || command -v convert)

# Under set -e a failed kill (of a game that has ended already) would end
# the cleanup before the X server, whose output keeps ctest waiting.
cleanup() {
  for pid in $GAME_PID $OTHER_PIDS; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in $XVFB_PIDS; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "$TEST: $*" >&2
  for f in out err sim.err; do
    [ -s "$WORK/$f" ] && { echo "--- $f:" >&2; tail -n 40 "$WORK/$f" >&2; }
  done
  exit 1
}

# Runs "$@" every $2 seconds until it succeeds; false once it has failed
# $1 times more.
poll() {
  tries=$1 step=$2 i=0
  shift 2
  until "$@"; do
    i=$((i + 1))
    [ $i -gt "$tries" ] && return 1
    sleep "$step"
  done
}

# Starts an X server named $1 (default main) and makes it the display; its
# process in XVFB_PID.
start_x_server() {
  name=${1:-main}
  # Without -noreset the server resets whenever its last client leaves (an
  # xdotool, an import), and a game that connects meanwhile finds no display.
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$WORK/$name.display" 2>"$WORK/$name.log" &
  XVFB_PID=$!
  XVFB_PIDS="$XVFB_PIDS $XVFB_PID"
  poll 100 0.1 test -s "$WORK/$name.display" || { cat "$WORK/$name.log" >&2; fail "Xvfb did not start"; }
  use_x_server "$name"
  # The number comes as the server opens its sockets; the games connect once
  # it answers.
  poll 100 0.1 x_server_answers || { cat "$WORK/$name.log" >&2; fail "Xvfb does not answer on $DISPLAY"; }
}

x_server_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

use_x_server() {
  DISPLAY=:$(head -n 1 "$WORK/$1.display")
  export DISPLAY
}

# Starts $GAME with the options $@ in the current directory, with its frame
# trace in $WORK/$TRACE (trace.jsonl unless set) and, if LAST is set, its
# last page in $WORK/$LAST, and waits for its window. The player's locale is
# German (the machine's texts with it) whatever the caller's, unless
# GAME_LANG names another.
start_game() {
  rm -f "$WORK/${TRACE:-trace.jsonl}"
  env -u LC_ALL -u LC_MESSAGES LANG="${GAME_LANG:-de_DE.UTF-8}" \
    WELLENFLOH_TRACE="$WORK/${TRACE:-trace.jsonl}" WELLENFLOH_LAST_PAGE="${LAST:+$WORK/$LAST}" \
    SDL_AUDIODRIVER=dummy "$GAME" "$@" >"$WORK/out" 2>"$WORK/err" &
  GAME_PID=$!
  wait_for_window
}

game_ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }

# True once a window titled WELLENFLOH is shown, its id in WINDOW. Each look
# is a search of its own: xdotool's --sync dies of the X error when a window
# it looks at goes away meanwhile, as Wine's do while a program starts.
window_found() {
  WINDOW=$(xdotool search --onlyvisible --name '^WELLENFLOH$' 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ]
}

window_found_or_ended() { window_found || game_ended; }

# Waits up to 30 s for the game's window; fails at once if the game ends.
wait_for_window() {
  poll 300 0.1 window_found_or_ended || fail "no window titled WELLENFLOH"
  if game_ended; then
    CODE=0
    wait "$GAME_PID" || CODE=$?
    fail "the game ended with code $CODE before its window showed"
  fi
}

# Gives the window the keys' focus; waits up to 10 s for the X server to say
# so (where a window gone meanwhile lets xdotool wait for ever).
focus_window() {
  timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null ||
    { window_found && timeout 10 xdotool windowfocus --sync "$WINDOW"; } ||
    fail "the window took no focus"
}

# Waits up to $1 seconds for the game to end; its exit code in CODE.
wait_for_end() {
  poll $(($1 * 10)) 0.1 game_ended || fail "the game did not end within $1 s"
  CODE=0
  wait "$GAME_PID" || CODE=$?
  GAME_PID=""
}

# Waits up to $2 seconds until the frame trace has a frame of loop $1.
wait_for_loop() {
  poll $(($2 * 10)) 0.1 grep -q "\"loop\":\"$1\"" "$WORK/${TRACE:-trace.jsonl}" ||
    fail "no frame of the loop \"$1\" within $2 s"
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

# The ink of the text screen's row $1 from column $2 on, for $3 columns, in
# the picture $4: a 1 for each character cell with anything lit, a 0 for a
# blank one.
text_cells() {
  set -- "$1" "$2" "$3" "$4" $("$CONVERT" "$4" -format '%w %h' info:)
  w=$5 h=$6
  if [ $((w * 3)) -gt $((h * 4)) ]; then pw=$((h * 4 / 3)) ph=$h; else pw=$w ph=$((w * 3 / 4)); fi
  cells=
  column=$2
  while [ "$column" -lt $(($2 + $3)) ]; do
    x=$(((w - pw) / 2 + column * 8 * pw / 640)) y=$(((h - ph) / 2 + $1 * 8 * ph / 200))
    lit=$("$CONVERT" "$4" -crop "$((pw / 80))x$((ph / 25))+$x+$y" +repage -format '%[fx:maxima>0.1]' info:)
    cells=$cells$lit
    column=$((column + 1))
  done
  echo "$cells"
}

# True once the title shows water and the cyan name box. A window that has
# gone is looked for anew.
title_shown() {
  timeout 10 import -window "$WINDOW" "$WORK/title.png" 2>/dev/null || { window_found; return 1; }
  [ "$(ega_pixel 480 130 "$WORK/title.png")" = 5555FF ] &&
    [ "$(ega_pixel 320 165 "$WORK/title.png")" = 5555FF ] &&
    [ "$(ega_pixel 160 145 "$WORK/title.png")" = 00AAAA ] &&
    [ "$(ega_pixel 450 145 "$WORK/title.png")" = 00AAAA ]
}

wait_for_title() {
  poll 40 0.5 title_shown ||
    fail "the title did not appear (last screenshot: water $(ega_pixel 480 130 "$WORK/title.png"), box $(ega_pixel 160 145 "$WORK/title.png"))"
}

expect_banner() {
  grep -qF "$BANNER" "$WORK/out" || fail "no banner on standard output"
}

# True once the window shows the text screen the program leaves, its banner
# in row 1: the K's upright lit, the cell after the banner's end dark, and
# no water.
end_screen_shown() {
  # import asks for a window to be clicked when the game's is gone.
  timeout 5 import -window "$WINDOW" "$WORK/end.png" 2>/dev/null || return 1
  [ "$(ega_pixel 1 11 "$WORK/end.png")" = AAAAAA ] &&
    [ "$(ega_pixel 321 11 "$WORK/end.png")" = 000000 ] &&
    [ "$(ega_pixel 480 130 "$WORK/end.png")" = 000000 ]
}

wait_for_end_screen() {
  poll 40 0.1 end_screen_shown || fail "the text screen did not appear at the end"
}

# True while the picture's top left corner shows the pause mark: its black
# box, its P in white.
pause_mark_shown() {
  timeout 10 import -window "$WINDOW" "$WORK/paused.png" 2>/dev/null &&
    [ "$("$CONVERT" "$WORK/paused.png" -format '%[hex:p{10,10}]' info:)" = 000000 ] &&
    [ "$("$CONVERT" "$WORK/paused.png" -format '%[hex:p{17,17}]' info:)" = FFFFFF ]
}

pause_mark_gone() { ! pause_mark_shown; }

# Cursor right twice and Enter: "Ende" from the menu; then Esc on the text
# screen that follows, which ends the program.
choose_ende() {
  focus_window
  xdotool key --delay 100 Right Right Return
  wait_for_end_screen
  xdotool key Escape
}
