#!/bin/sh
# wellenfloh-sim.exe under Wine gives the bytes of the Linux wellenfloh-sim:
# console text, stderr, exit code, frame trace, sound log, WAV and shots, for
#
#   1. the Esc path: a game started, Esc in level 1, the reef drained;
#   2. the information box, closed, then "Ende";
#   3. a game with moves, shots and speed changes;
#   4. a run across midnight, ended by "Ende";
#
# and a recording made by either replays on the other with exit code 0.
# $1 is the Linux wellenfloh-sim, run in the folder of its sprite files; $2
# the folder of the Windows programs; $3 the Wine prefix.
set -eu
SIM=$1
WINDOWS=$2
WINE_PREFIX=$3
TEST=windows_sim_e2e
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/wine_session.sh"

fail() {
  echo "$TEST: $*" >&2
  exit 1
}

# What two text files of a run differ in, for the failure's line.
differences() {
  diff "$1" "$2" | head -n 6 | tr '\n' ' '
}

# The play starts at 33.5 s, after the start animation.
ESC_PATH="1000:Enter 36000:Esc"
INFO_BOX="1000:Right 1500:Enter 3000:Space 4000:Right 4500:Enter"
A_GAME="1000:Enter 34000:Up 34300:Up 34600:Space 35000:Plus 35400:Plus 35800:Space 36200:Down
36500:Right 36800:Space 37100:Minus 37400:Left 37700:Space 38000:Down 38300:Plus 39000:Space"
MIDNIGHT="3000:Right 3500:Enter 4000:Space 4500:Right 5000:Enter"

# Runs both sims with the keys $2 and the options $3 (words without
# blanks), each writing its files as $1-linux.* and $1-windows.*, and
# compares them all.
compare() {
  name=$1
  for system in linux windows; do
    out=$WORK/$name-$system
    set -- "$1" "$2" "${3:-}" --keys "$2" --trace "$out.jsonl" --sound-log "$out.sound" --wav "$out.wav" \
      --shot "2000:$out.2s.png" --shot "35000:$out.35s.png" --final-shot "$out.png"
    options=$3
    shift 3
    rc=0
    # shellcheck disable=SC2086 # one option a word
    if [ $system = linux ]; then
      "$SIM" "$@" $options >"$out.out" 2>"$out.err" || rc=$?
    else
      run_windows wellenfloh-sim "$@" $options >"$out.out" 2>"$out.err" || rc=$?
    fi
    echo "$rc" >"$out.code"
    # A line may name the run's own files, which differ by the system alone.
    sed "s/$name-$system\./$name-SYSTEM./g" "$out.err" >"$out.err-named" && mv "$out.err-named" "$out.err"
    set -- "$name" "$2" "$options"
  done
  # A run that ends before a shot's time has none, on either system.
  for file in out err code jsonl sound wav 2s.png 35s.png png; do
    [ -e "$WORK/$name-linux.$file" ] || [ -e "$WORK/$name-windows.$file" ] || continue
    cmp -s "$WORK/$name-linux.$file" "$WORK/$name-windows.$file" && continue
    case $file in
      out | err | code) fail "$name: the Windows sim's $file differs: $(differences "$WORK/$name-linux.$file" "$WORK/$name-windows.$file")" ;;
      *) fail "$name: the Windows sim's $file differs from the Linux sim's" ;;
    esac
  done
}

compare esc-path "$ESC_PATH"
compare info-box "$INFO_BOX"
compare a-game "$A_GAME" "--until 45000"
compare midnight "$MIDNIGHT" "--clock 23:59:58.00"
for name in esc-path info-box midnight; do
  [ "$(cat "$WORK/$name-linux.code")" = 0 ] || fail "$name: the run did not end with 0"
done

# Recordings of a game to its end, each replayed by the other system.
RECORDED="$A_GAME 40000:Esc"
"$SIM" --keys "$RECORDED" --record "$WORK/linux.wfr" >/dev/null
run_windows wellenfloh-sim --keys "$RECORDED" --record "$WORK/windows.wfr" >/dev/null
cmp -s "$WORK/linux.wfr" "$WORK/windows.wfr" || fail "the recordings of the same run differ"
rc=0
run_windows wellenfloh-sim --replay "$WORK/linux.wfr" >"$WORK/replay.out" 2>&1 || rc=$?
[ $rc -eq 0 ] || fail "the Windows sim's replay of the Linux recording ended with $rc: $(cat "$WORK/replay.out")"
rc=0
"$SIM" --replay "$WORK/windows.wfr" >"$WORK/replay.out" 2>&1 || rc=$?
[ $rc -eq 0 ] || fail "the Linux sim's replay of the Windows recording ended with $rc: $(cat "$WORK/replay.out")"
