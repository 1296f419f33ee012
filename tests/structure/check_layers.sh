#!/bin/sh
# Fails on an #include that runs upward: each layer of src/ may include only
# itself and the layers below it, and each machine only what it stands on.
#
#   pc        the PC services the game calls, and the Backend seam
#   core      sprite table, play record, key codes, the run's observer
#   machines  what stands behind the seam, a folder each:
#     shared      what every machine shares
#     recording   any machine recorded in memory; recordings replayed
#     desktop     what a desktop machine keeps on the user's disk
#     headless    virtual time, no screen
#     sdl         the window
#     web         the browser page
#   timing    frame pacing and the background tune
#   title     the title screen, the information box, the start animation
#   play      the game proper (title and play do not know each other)
#   startup   start-up and the program
#   programs  the executables and what only runners need
#   board     the shared board's server: its store, the replays that prove
#             uploads (it runs the sim, never the game), its HTTP interface;
#             only its program in programs/ includes it
#
# The machines never include the game, and no platform includes another.
set -u
src=${1:-$(dirname "$0")/../../src}

MACHINES="machines/shared machines/recording machines/desktop machines/headless machines/sdl machines/web"

allowed() {
  case $1 in
    pc) echo "pc" ;;
    core) echo "pc core" ;;
    machines/shared) echo "pc machines/shared" ;;
    machines/recording) echo "pc machines/shared machines/recording" ;;
    machines/desktop) echo "pc machines/shared machines/recording machines/desktop" ;;
    machines/headless) echo "pc machines/shared machines/headless" ;;
    machines/sdl) echo "pc machines/shared machines/recording machines/desktop machines/sdl" ;;
    machines/web) echo "pc machines/shared machines/recording machines/web" ;;
    timing) echo "pc core timing" ;;
    title) echo "pc core timing title" ;;
    play) echo "pc core timing play" ;;
    startup) echo "pc core timing title play startup" ;;
    programs) echo "pc core $MACHINES timing title play startup programs board" ;;
    board) echo "pc machines/shared machines/recording machines/headless board" ;;
    *) return 1 ;;
  esac
}

# The layers: the folders of src/, and for machines/ each folder in it.
layers() {
  for dir in "$src"/*/; do
    layer=$(basename "$dir")
    if [ "$layer" = machines ]; then
      for machine in "$dir"*/; do echo "machines/$(basename "$machine")"; done
      for file in "$dir"*; do
        [ -f "$file" ] && [ "$(basename "$file")" != CMakeLists.txt ] &&
          echo "check-layers: src/machines/$(basename "$file") lies in no machine's folder" >&2
      done
    else
      echo "$layer"
    fi
  done
}

status=0
stray=$(layers 2>&1 >/dev/null)
if [ -n "$stray" ]; then
  echo "$stray"
  status=1
fi
for layer in $(layers 2>/dev/null); do
  if ! below=$(allowed "$layer"); then
    echo "check-layers: src/$layer is no known layer"
    status=1
    continue
  fi
  # Every quoted include names a file under src/ by its layer folder, and a
  # machine's file by the machine's folder too.
  hits=$(grep -rn '^#include "' "$src/$layer" |
    sed 's/^\([^:]*:[0-9]*\):#include "\(machines\/[^/"]*\)\/.*/\1 \2/; t; s/^\([^:]*:[0-9]*\):#include "\([^/"]*\)\/.*/\1 \2/')
  [ -z "$hits" ] && continue
  while read -r where target; do
    case " $below " in
      *" $target "*) ;;
      *) echo "check-layers: ${where#"$src"/} includes $target/, above or beside $layer/"; status=1 ;;
    esac
  done <<HITS
$hits
HITS
done

# What one system does its own way (name_posix.cpp, name_windows.cpp, or a
# machine's posix/ and windows/ folders) is included by no file of another
# system, nor by a file that every system compiles. The Windows text helpers
# (pc/wide_text.h) belong to the Windows files alone.
os_of() {
  case $1 in
    */posix/* | *_posix.*) echo posix ;;
    */windows/* | *_windows.* | */wide_text.h) echo windows ;;
    *) echo any ;;
  esac
}
hits=$(grep -rn '^#include "' "$src" | sed 's/^\([^:]*\):[0-9]*:#include "\([^"]*\)".*/\1 \2/')
while read -r file included; do
  [ -n "$file" ] || continue
  wanted=$(os_of "$included")
  [ "$wanted" = any ] && continue
  if [ "$(os_of "$file")" != "$wanted" ]; then
    echo "check-layers: ${file#"$src"/} includes $included, which only $wanted files may"
    status=1
  fi
done <<HITS
$hits
HITS
[ $status -eq 0 ] && echo "check-layers: every include runs downward"
exit $status
