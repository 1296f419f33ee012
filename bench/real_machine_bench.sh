#!/bin/sh
# The real game on the title screen or in level 1 for a while, each game
# folder given in an X server (Xvfb) of its own and with its sound on a
# null sink of a PulseAudio server of the benchmark's own, all of them side
# by side in the same run. For each it reports, beside its limit:
#   - the CPU time the game takes per second of play, and each thread's
#     share of it; its resident memory and its threads as the measured
#     time starts;
#   - from its frame trace, the period of the frames (median, 99th
#     percentile, longest);
#   - from its speaker log and the onsets heard at its sink's monitor, how
#     late the speaker's changes reach the sound server, and the drop-outs:
#     sounds the game did not start, heard where its tones should go on;
#   - how late its frames end after their tick, beside the bare clock's
#     wakes;
#   - with -k, from PRESSES presses of a key at random moments (XTest) to the
#     first picture in the window that shows each, the machine's share
#     beyond the game's own, which the sim tells for the same moments
#     (bench/key_share.py): in the menu cursor right, in level 1 "+" and "-";
# and, beside them, the bare clock: how late the window's clock wakes from
# its sleeps to the same frame deadlines with no game around it
# (build/bench/wellenfloh-wake-probe), what the scheduler alone costs a
# frame. Under taskset the load, the games and the clock share its cores.
# The games run as a player's do: without the right to raise their
# priority, each in a session of its own.
#
#   bench/real_machine_bench.sh [-s SECONDS] [-l none|cpu|mixed] [-p title|level] [-a pulseaudio|dummy] [-k PRESSES] GAME_DIR...
#
# SECONDS of play (default 60; in level 1 at most 70, the level's length);
# load: none, stress-ng on every core (cpu), or that with processes
# started and ended all the time as in a parallel build (mixed); the sound
# through PulseAudio or SDL's dummy driver, which asks for samples in real
# time like a card but is heard by nobody. GAME_DIR holds
# wellenfloh and the sprite files (default build/game); the monitor's
# listener is build/bench/wellenfloh-monitor-onsets.
set -eu

SECONDS_OF_PLAY=60 LOAD=none PLACE=title AUDIO=pulseaudio PRESSES=0
while getopts s:l:p:a:k: option; do
  case $option in
    a) AUDIO=$OPTARG ;;
    k) PRESSES=$OPTARG ;;
    s) SECONDS_OF_PLAY=$OPTARG ;;
    l) LOAD=$OPTARG ;;
    p) PLACE=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- build/game
case $PLACE in
  # The keys pressed there, and the page's rectangle that shows their
  # effect: the menu bar, or the speed in the status line.
  title) LOOP=menu KEYS=Right WATCH="170 179 442 187" ;;
  level) LOOP=level KEYS=KP_Add,KP_Subtract WATCH="377 1 424 8"
    [ "$SECONDS_OF_PLAY" -le 70 ] || SECONDS_OF_PLAY=70 ;;
  *) echo "real_machine_bench: -p takes title or level" >&2; exit 2 ;;
esac

HERE=$(cd "$(dirname "$0")" && pwd)
TOOLS=$(cd "$HERE/../build/bench" 2>/dev/null && pwd)
LISTENER=$TOOLS/wellenfloh-monitor-onsets PROBE=$TOOLS/wellenfloh-wake-probe
EYE=$TOOLS/wellenfloh-key-to-picture
for tool in pulseaudio stress-ng setpriv python3 convert "$LISTENER" "$PROBE" "$EYE"; do
  command -v "$tool" >/dev/null ||
    { echo "real_machine_bench: needs $tool (make install-deps' bench-machine set; make build)" >&2; exit 1; }
done

# The limits: the frame is three ticks of the BIOS clock.
FRAME_MS=164.78 P99_MARGIN_MS=1 LONGEST_MARGIN_MS=3 TICK_MS=54.925401
# A frame may end this much later than the bare clock wakes.
CLOCK_MARGIN_MS=0.5
CPU_LIMIT=1.5 LATENCY_LIMIT_MS=12

WORK=$(mktemp -d)
TEST=real_machine_bench
. "$HERE/../tests/e2e/x_session.sh"

# The sound server, its sockets and state in WORK, away from the user's.
PA_PID=""
start_sound_server() {
  XDG_RUNTIME_DIR=$WORK/run PULSE_RUNTIME_PATH=$WORK/run/pulse PULSE_STATE_PATH=$WORK/pulse-state
  export XDG_RUNTIME_DIR PULSE_RUNTIME_PATH PULSE_STATE_PATH
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  echo load-module module-native-protocol-unix >"$WORK/pulse.pa"
  for n in $(seq "$1"); do
    echo "load-module module-null-sink sink_name=game$n rate=48000 channels=1" >>"$WORK/pulse.pa"
  done
  HOME=$WORK pulseaudio -n -F "$WORK/pulse.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --realtime=${PA_RT:-false} --high-priority=${PA_RT:-false} --log-target=file:"$WORK/pulse.log" &
  PA_PID=$!
  OTHER_PIDS="$OTHER_PIDS $PA_PID"
  poll 50 0.1 pactl info >/dev/null 2>&1 || fail "the sound server did not start"
}

# Players have no right to raise the priority of the game's threads, and
# start the game from the desktop, in a session of its own, apart from the
# terminal where the load runs (the scheduler shares the processor between
# sessions first).
PLAYER=""
[ "$(id -u)" -ne 0 ] || PLAYER="setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice"

# The wall clock and the user and system time of process $1 so far (in
# clock ticks), once a second while it runs the loop measured, by its frame
# trace $2, and its threads' in $3 (thread_ticks) as last seen: a game that is over before the end of the measured time (the
# fish is not steered) still tells its CPU, without its game-over screen.
sample_cpu() {
  while [ -r "/proc/$1/stat" ] && tail -n 1 "$2" | grep -q "\"loop\":\"$LOOP\""; do
    awk -v t="$(now)" '{ print t, $14 + $15 }' "/proc/$1/stat" 2>/dev/null || break
    thread_ticks "$1" >"$3.new"
    [ "$(wc -l <"$3.new")" -le 1 ] || mv "$3.new" "$3"
    sleep 1
  done
}

now() {
  date +%s.%N
}

# The time and each thread's user and system time so far (in clock ticks) of
# process $1, a line each: "tid name ticks".
thread_ticks() {
  now
  cat /proc/"$1"/task/*/stat 2>/dev/null | awk '{
    match($0, /\(.*\)/); name = substr($0, RSTART + 1, RLENGTH - 2); gsub(/ /, "_", name)
    split(substr($0, RSTART + RLENGTH + 1), f, " "); print $1, name, f[12] + f[13] }'
}

# Each thread's share of a core between the two samples $1 and $2 of
# thread_ticks, by name, the largest first; a thread that came or went
# counts with what it had.
thread_shares() {
  awk -v hz="$(getconf CLK_TCK)" '
    FNR == 1 { t[++file] = $1; next }
    file == 1 { before[$1] = $3; next }
    { ticks[$2] += $3 - before[$1] }
    END { for (name in ticks) printf "%.2f %s\n", 100 * ticks[name] / hz / (t[2] - t[1]), name }' "$1" "$2" |
    sort -rn | awk '{ printf "%s%s %s %%", (NR > 1 ? ", " : ""), $2, $1 }'
}

# The resident memory in MB and the number of threads of process $1, and how
# its sound thread is scheduled.
memory_and_threads() {
  awk '/^VmRSS:/ { rss = $2 } /^Threads:/ { n = $2 } END { printf "%.1f MB, %d threads", rss / 1024, n }' "/proc/$1/status"
  cat /proc/"$1"/task/*/stat 2>/dev/null | awk '{
    match($0, /\(.*\)/); name = substr($0, RSTART + 1, RLENGTH - 2)
    split(substr($0, RSTART + RLENGTH + 1), f, " ")
    if (name ~ /^SDLAudio/) printf "; the sound thread %s", f[39] == 0 ? "SCHED_OTHER, nice " f[17] : (f[39] == 2 ? "SCHED_RR" : "SCHED_FIFO") ", priority " f[38] }'
}

# How late the starts of the game's tones were heard at the monitor: each
# start from silence in the speaker log $1 is matched with the first onset
# in $2 at or after it, within 100 ms; onsets left over are sounds the game
# did not start, the trace of a drop-out inside a tone. The first two
# seconds and the last half second are left out.
speaker_latency() {
  awk -v limit=$LATENCY_LIMIT_MS '
    FNR == 1 { file++ }
    file == 1 { if (last == 0 && $2 != 0) start[++starts] = $1; last = $2; next }
    /^#/ { heard = $3; next }
    { onset[++onsets] = $1 }
    END {
      if (onsets == 0) { print "  speaker: nothing heard at the monitor"; exit }
      from = start[1] + 2000000; to = onset[onsets] - 500000
      j = 1
      for (i = 1; i <= starts; i++) {
        if (start[i] < from || start[i] > to) continue
        while (j <= onsets && onset[j] < start[i]) { if (onset[j] >= from + 100000) extra++; j++ }
        if (j <= onsets && onset[j] - start[i] <= 100000) { late[++matched] = (onset[j] - start[i]) / 1000; j++ }
        else missed++
      }
      n = matched
      for (gap = int(n / 2); gap > 0; gap = int(gap / 2))  # Shell sort: mawk has no asort
        for (i = gap + 1; i <= n; i++)
          for (k = i; k > gap && late[k - gap] > late[k]; k -= gap) { t = late[k]; late[k] = late[k - gap]; late[k - gap] = t }
      if (n == 0) { print "  speaker: no tone heard"; exit }
      printf "  speaker: %d tones, latency median %.1f ms (limit %s), 90th percentile %.1f, 99th %.1f, range %.1f-%.1f ms; drop-outs %d, tones not heard %d (limit 0)\n",
        n, late[int(0.5 * (n - 1) + 1.5)], limit, late[int(0.9 * (n - 1) + 1.5)], late[int(0.99 * (n - 1) + 1.5)], late[1], late[n], extra, missed
    }' "$1" "$2"
}

# How late the frames of the list $1 ("period end" in ms, a line each) ended
# after the tick that ended them, beside the bare clock's lateness. The
# ticks are counted from midnight, which the trace does not tell: their
# phase is taken from the frames, as the end of the widest gap between the
# frame ends' places within a tick, so the earliest frame counts as on time.
frame_lateness() {
  awk -v tick="$TICK_MS" '{ print $2 - tick * int($2 / tick) }' "$1" | sort -n |
    awk -v tick="$TICK_MS" '
      { r[NR] = $1 }
      END {
        phase = r[1]; widest = r[1] + tick - r[NR]
        for (i = 2; i <= NR; i++) if (r[i] - r[i - 1] > widest) { widest = r[i] - r[i - 1]; phase = r[i] }
        for (i = 1; i <= NR; i++) { late = r[i] - phase; printf "%.3f\n", late < 0 ? late + tick : late }
      }' | sort -n |
    awk -v clock_p99="$CLOCK_P99" -v clock_longest="$CLOCK_LONGEST" -v margin=$CLOCK_MARGIN_MS '
      { v[NR] = $1 }
      END {
        p99 = v[int(0.99 * (NR - 1) + 0.5) + 1]
        printf "  frames late by: median %.2f ms, 99th percentile %.2f ms (limit %.2f: the bare clock + %s), longest %.2f ms (limit %.2f)\n",
          v[int(0.5 * (NR - 1) + 0.5) + 1], p99, clock_p99 + margin, margin, v[NR], clock_longest + margin
      }'
}

start_load() {
  cores=$(nproc)
  length=$((SECONDS_OF_PLAY + 30))s
  # In a session of its own, as a build in a terminal is.
  case $LOAD in
    none) return ;;
    cpu) setsid stress-ng --quiet --temp-path "$WORK" --cpu "$cores" --timeout "$length" & ;;
    mixed) setsid stress-ng --quiet --temp-path "$WORK" --cpu "$cores" --fork 2 --timeout "$length" & ;;
    *) fail "-l takes none, cpu or mixed" ;;
  esac
  OTHER_PIDS="$OTHER_PIDS $!"
}

COUNT=$#
start_sound_server "$COUNT"
n=0
for dir in "$@"; do
  n=$((n + 1))
  (cd "$dir" && pwd) >"$WORK/$n.dir"
  start_x_server "x$n"
  echo "$DISPLAY" >"$WORK/$n.display"
  "$LISTENER" "game$n.monitor" >"$WORK/$n.onsets" 2>"$WORK/$n.listener.err" &
  echo $! >"$WORK/$n.listener"
  OTHER_PIDS="$OTHER_PIDS $!"
  # shellcheck disable=SC2086
  (cd "$dir" && exec env XDG_CONFIG_HOME="$WORK/config$n" WELLENFLOH_TRACE="$WORK/$n.trace" \
    WELLENFLOH_SPEAKER_LOG="$WORK/$n.speaker" SDL_AUDIODRIVER=$AUDIO PULSE_SINK="game$n" \
    $PLAYER setsid ./wellenfloh >"$WORK/$n.out" 2>"$WORK/$n.err") &
  echo $! >"$WORK/$n.pid"
  # When it started on the monotonic clock, to some milliseconds: the
  # kernel's count of clock ticks since boot.
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", $22 / hz * 1e6 }' "/proc/$!/stat" >"$WORK/$n.started"
  OTHER_PIDS="$OTHER_PIDS $!"
  window=$(timeout 20 xdotool search --sync --name '^WELLENFLOH$' | head -n 1)
  [ -n "$window" ] || fail "no window titled WELLENFLOH from $dir"
  echo "$window" >"$WORK/$n.window"
done

for n in $(seq "$COUNT"); do TRACE=$n.trace wait_for_loop menu 30; done
if [ "$PLACE" = level ]; then
  for n in $(seq "$COUNT"); do
    DISPLAY=$(cat "$WORK/$n.display") xdotool key --window "$(cat "$WORK/$n.window")" Return
  done
  for n in $(seq "$COUNT"); do TRACE=$n.trace wait_for_loop level 60; done
fi
sleep 2  # past start-up, the composing of the title, the first frames
start_load
uptime >"$WORK/load.before"
# Two bare clocks: the second, held to the first as the games are, shows
# how far the scheduler alone sets two alike programs apart.
for probe in probe probe2; do
  # shellcheck disable=SC2086
  $PLAYER setsid "$PROBE" "$SECONDS_OF_PLAY" >"$WORK/$probe" &
  OTHER_PIDS="$OTHER_PIDS $!"
done

for n in $(seq "$COUNT"); do
  thread_ticks "$(cat "$WORK/$n.pid")" >"$WORK/$n.threads.before"
  memory_and_threads "$(cat "$WORK/$n.pid")" >"$WORK/$n.memory"
  sample_cpu "$(cat "$WORK/$n.pid")" "$WORK/$n.trace" "$WORK/$n.threads.after" >"$WORK/$n.ticks" &
  OTHER_PIDS="$OTHER_PIDS $!"
done
if [ "$PRESSES" -gt 0 ]; then
  for n in $(seq "$COUNT"); do
    # shellcheck disable=SC2086
    DISPLAY=$(cat "$WORK/$n.display") "$EYE" "$(cat "$WORK/$n.window")" "$PRESSES" $KEYS $WATCH >"$WORK/$n.keys" &
    echo $! >"$WORK/$n.eye"
    OTHER_PIDS="$OTHER_PIDS $!"
  done
fi
sleep "$SECONDS_OF_PLAY"
for n in $(seq "$COUNT"); do
  [ ! -e "$WORK/$n.eye" ] || wait "$(cat "$WORK/$n.eye")" || fail "the key presses in $(cat "$WORK/$n.dir") failed"
done
load=$(sed 's/.*load average: //' "$WORK/load.before")
load_after=$(uptime | sed 's/.*load average: //')
for n in $(seq "$COUNT"); do kill -TERM "$(cat "$WORK/$n.pid")" 2>/dev/null || echo "$n" >"$WORK/$n.over"; done
for n in $(seq "$COUNT"); do
  GAME_PID=$(cat "$WORK/$n.pid") wait_for_end 10
  [ "$CODE" -eq 0 ] || fail "the game from $(cat "$WORK/$n.dir") ended with code $CODE"
  kill -TERM "$(cat "$WORK/$n.listener")"
done
sleep 0.5

wait_for_probes() { [ -s "$WORK/probe" ] && [ -s "$WORK/probe2" ]; }
poll 50 0.1 wait_for_probes || fail "the wake probe gave no figure"
# The 99th percentile and the longest lateness of bare clock $1.
clock_p99() { sed 's/.*99th percentile \([0-9.]*\) ms.*/\1/' "$WORK/$1"; }
clock_longest() { sed 's/.*longest \([0-9.]*\) ms.*/\1/' "$WORK/$1"; }
CLOCK_P99=$(clock_p99 probe) CLOCK_LONGEST=$(clock_longest probe)

echo "$SECONDS_OF_PLAY s on the $PLACE screen, sound: $AUDIO, load: $LOAD (load average $load before, $load_after after, $(nproc) cores)"
echo "the bare clock, sleeping to the frames' deadlines beside them: $(cat "$WORK/probe")"
awk -v p99="$(clock_p99 probe2)" -v longest="$(clock_longest probe2)" -v clock_p99="$CLOCK_P99" \
  -v clock_longest="$CLOCK_LONGEST" -v margin=$CLOCK_MARGIN_MS 'BEGIN {
    printf "a second bare clock beside it: late by 99th percentile %.2f ms (limit %.2f), longest %.2f ms (limit %.2f)\n",
      p99, clock_p99 + margin, longest, clock_longest + margin }'
for n in $(seq "$COUNT"); do
  echo "$(cat "$WORK/$n.dir"):"
  awk -v hz="$(getconf CLK_TCK)" -v limit=$CPU_LIMIT -v over="$([ -e "$WORK/$n.over" ] && echo 1)" '
    NR == 1 { from = $1; first = $2 } { to = $1; last = $2 }
    END {
      printf "  CPU: %.2f %% of one core (limit %s %% in level 1, quiet)%s\n", 100 * (last - first) / hz / (to - from), limit,
        over ? sprintf(", over %.0f s: the game was over before the end", to - from) : ""
    }' "$WORK/$n.ticks"
  echo "  memory: $(cat "$WORK/$n.memory"); by thread: $(thread_shares "$WORK/$n.threads.before" "$WORK/$n.threads.after")"
  # Periods between the ends of consecutive frames of the loop measured,
  # within the measured time; the first frame of a loop may be short, so
  # its end only starts the count. A frame that changed the score or the
  # fish played an effect's tones and lasts as long as they do; it and the
  # frame after it are left out.
  sed -n "s/^{\"t\":\([0-9.]*\),\"loop\":\"$LOOP\",.*\"score\":\(-*[0-9]*\),\"lives\":\(-*[0-9]*\),.*/\1 \2 \3/p" "$WORK/$n.trace" |
    awk 'NR > 1 && $2 == score && $3 == lives && !effect { printf "%.3f %.3f\n", $1 - last, $1 }
      { effect = NR > 1 && ($2 != score || $3 != lives); last = $1; score = $2; lives = $3 }' |
    sed 1d >"$WORK/$n.ends"
  cut -d ' ' -f 1 "$WORK/$n.ends" | sort -n >"$WORK/$n.periods"
  frames=$(wc -l <"$WORK/$n.periods")
  [ "$frames" -gt 10 ] || fail "only $frames frames of the loop $LOOP in the trace"
  awk -v n="$frames" -v frame=$FRAME_MS -v p99=$P99_MARGIN_MS -v longest=$LONGEST_MARGIN_MS '
    function at(p) { i = int(p * (n - 1) + 0.5) + 1; return v[i] }
    { v[NR] = $1 }
    END {
      printf "  frames: %d periods, median %.2f ms, 99th percentile %.2f ms (limit %.2f), longest %.2f ms (limit %.2f), %d over %.2f ms\n",
        n, at(0.5), at(0.99), frame + p99, v[n], frame + longest, over(frame + p99), frame + p99
    }
    function over(ms,   i, c) { for (i = 1; i <= n; i++) c += v[i] > ms; return c }' "$WORK/$n.periods"
  frame_lateness "$WORK/$n.ends"
  if [ "$AUDIO" = dummy ]; then :
  elif [ -e "$WORK/$n.speaker" ]; then speaker_latency "$WORK/$n.speaker" "$WORK/$n.onsets"
  else echo "  speaker: this build writes no speaker log"
  fi
  # shellcheck disable=SC2086
  [ "$PRESSES" -eq 0 ] || python3 "$HERE/key_share.py" "$PLACE" "$(cat "$WORK/$n.dir")" "$WORK/$n.trace" \
    "$WORK/$n.speaker" "$WORK/$n.keys" "$(cat "$WORK/$n.started")" $WATCH
done

