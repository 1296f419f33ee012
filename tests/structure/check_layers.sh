#!/bin/sh
# Fails on an #include that runs upward: each layer of src/ may include only
# itself and the layers below it.
#
#   pc        the PC services the game calls, and the Backend seam
#   core      sprite table, play record, key codes, the run's observer
#   machines  what stands behind the seam (SDL, headless, ...)
#   timing    frame pacing and the background tune
#   title     the title screen, the information box, the start animation
#   play      the game proper (title and play do not know each other)
#   startup   start-up and the program
#   programs  the executables and what only runners need
set -u
src=${1:-$(dirname "$0")/../../src}

allowed() {
  case $1 in
    pc) echo "pc" ;;
    core) echo "pc core" ;;
    machines) echo "pc machines" ;;
    timing) echo "pc core timing" ;;
    title) echo "pc core timing title" ;;
    play) echo "pc core timing play" ;;
    startup) echo "pc core timing title play startup" ;;
    programs) echo "pc core machines timing title play startup programs" ;;
    *) return 1 ;;
  esac
}

status=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  if ! below=$(allowed "$layer"); then
    echo "check-layers: src/$layer is no known layer"
    status=1
    continue
  fi
  # Every quoted include names a file under src/ by its layer folder.
  hits=$(grep -rn '^#include "' "$dir" | sed 's/^\([^:]*:[0-9]*\):#include "\([^/"]*\)\/.*/\1 \2/')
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
[ $status -eq 0 ] && echo "check-layers: every include runs downward"
exit $status
