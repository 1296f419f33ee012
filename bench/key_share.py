#!/usr/bin/env python3
"""How much of the time from a key press to the picture that shows it is
the machine's own, beyond what the game's rules take.

  bench/key_share.py PLACE GAME_DIR TRACE SPEAKER_LOG KEYS START_GUESS_US X1 Y1 X2 Y2

PLACE is title or level; TRACE and SPEAKER_LOG are the window's frame trace
(the machine's own time) and speaker log (the system's monotonic clock);
KEYS, the presses and the pictures that showed them, as
wellenfloh-key-to-picture prints them; START_GUESS_US, the monotonic clock
at the game's start to within some milliseconds (from /proc); X1..Y2, the
rectangle of the page that shows the effect.

The game's share comes from the sim: each press is given to it at the same
moment of its frame, and the sim's pictures tell at which frame start its
effect is drawn. Prints the medians, the 99th percentiles and the longest
of both shares, and the machine's beside its limit.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile

TICK_US = 65536 * 1e6 / 1193182
LIMIT_MS = 5
# How much earlier than the boundary taken a frame may end and still count
# as ending at it.
EARLY_US = 2000
LOOP = {"title": "menu", "level": "level"}
# The keys the benchmark presses, in turn, in each place, as the sim names them.
SIM_KEYS = {"title": ["Right"], "level": ["Plus", "Minus"]}


def read_trace(path):
    frames = []
    with open(path) as f:
        for line in f:
            frame = json.loads(line)
            frames.append((frame["t"] * 1000, frame["loop"], frame["score"], frame["lives"], frame["frame"]))
    return frames


def percentile(values, p):
    ordered = sorted(values)
    return ordered[int(p * (len(ordered) - 1) + 0.5)]


def machine_offset(frames, speaker, guess):
    """The monotonic clock less the machine's time: the tune's step right
    after each frame's wait is, as a rule, the speaker's change nearest to
    it; the most common distance, refined, is the one."""
    def gaps(centre, reach):
        found = []
        for t, *_ in frames:
            near = min(speaker, key=lambda s: abs(s - (t + centre)))
            if abs(near - (t + centre)) < reach:
                found.append(near - (t + centre))
        return found
    rough = gaps(guess, 150000)
    if len(rough) < 5:
        sys.exit("key_share: the speaker log does not follow the frames")
    centre = guess + statistics.median(rough)
    return centre + statistics.median(gaps(centre, 2000))


def tick_start(t, phase):
    """The start of the BIOS tick in progress at machine time t. A frame
    that ended a little earlier after its tick than the boundary taken (it
    woke faster than most) ended at that boundary all the same, not a tick
    before it."""
    into = (t - phase) % TICK_US
    return t - (into - TICK_US if into > TICK_US - EARLY_US else into)


def grid_phase(ends):
    """A tick boundary. Most frames end just after one, late by what the
    machine took to wake; a frame whose work overran ends anywhere. The
    ends are taken around their median, less the fastest tenth's lateness."""
    first = ends[0]
    raw = [(e - first) % TICK_US for e in ends]
    middle = statistics.median(raw)
    around = [(r - middle + TICK_US / 2) % TICK_US - TICK_US / 2 for r in raw]
    return first + middle + percentile(around, 0.1)


def sim_frames(game_dir, keys, until, trace, shots=()):
    args = ["./wellenfloh-sim", "--until", str(until), "--trace", trace,
            "--keys", " ".join(f"{ms}:{key}" for ms, key in keys)]
    for ms, path in shots:
        args += ["--shot", f"{ms}:{path}"]
    subprocess.run(args, cwd=game_dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_trace(trace)


def region(path, x1, y1, x2, y2):
    return subprocess.run(["convert", path, "-crop", f"{x2 - x1 + 1}x{y2 - y1 + 1}+{x1}+{y1}", "+repage", "rgb:-"],
                          check=True, capture_output=True).stdout


def sim_shown(game_dir, work, keys, frame_start, next_frames, rect):
    """When the sim first shows the key's effect in rect: the frame by the
    pictures at the frames' ends, then the moment within it to the
    millisecond (a frame's work takes the tune's and the effects' waits)."""
    starts = [frame_start] + [f[0] for f in next_frames]
    ends = [(int(s / 1000) - 1, f"{work}/end{i}.png") for i, s in enumerate(starts)]
    sim_frames(game_dir, keys, int(starts[-1] / 1000) + 10, f"{work}/key.trace", ends)
    before = region(ends[0][1], *rect)
    frame = next((i for i in range(1, len(ends)) if region(ends[i][1], *rect) != before), None)
    if frame is None:
        return None
    first_ms = int(starts[frame - 1] / 1000) + 1
    # The tune's and the effects' waits come before the drawing of the keys'
    # effects, and are short: the first 60 ms of the frame are looked at.
    steps = [(ms, f"{work}/in{ms}.png") for ms in range(first_ms, min(first_ms + 60, ends[frame][0]) + 1)]
    sim_frames(game_dir, keys, steps[-1][0] + 10, f"{work}/key.trace", steps)
    return next((ms * 1000 for ms, path in steps if region(path, *rect) != before), ends[frame][0] * 1000)


def main():
    place, game_dir, trace, speaker_log, keys_file, guess = sys.argv[1:7]
    rect = [int(v) for v in sys.argv[7:11]]
    loop = LOOP[place]
    game_dir = os.path.abspath(game_dir)
    frames = read_trace(trace)
    with open(speaker_log) as f:
        speaker = [int(line.split()[0]) for line in f if line.strip()]
    offset = machine_offset(frames, speaker, float(guess))
    presses = []
    with open(keys_file) as f:
        for line in f:
            pressed, seen = line.split()
            presses.append((int(pressed) - offset, None if seen == "-" else int(seen) - offset))
    measured = [f for f in frames if f[1] == loop]
    phase = grid_phase([t for t, *_ in measured])

    work = tempfile.mkdtemp()
    # The sim's frames of the same loop, with no key but the one to reach it.
    lead_in = [(1000, "Enter")] if place == "level" else []
    base = sim_frames(game_dir, lead_in, 120000, f"{work}/base.trace")
    sim_loop = [f for f in base if f[1] == loop]
    # The sim's frames by their number: a frame's work depends on it (the
    # tune's step silences the speaker for 10 ms first, or not).
    sim_index = {}
    for i, f in enumerate(sim_loop):
        sim_index.setdefault(f[4], i)

    game, machine, skipped, unseen = [], [], 0, 0
    for n, (pressed, seen) in enumerate(presses):
        before = [f for f in frames if f[0] <= pressed]
        if not before or before[-1][1] != loop:
            skipped += 1
            continue
        # A frame with an effect's tones near the press is not a frame the
        # game's rules pace; it is left out.
        k = len(before)
        if len({(f[2], f[3]) for f in frames[k - 2:k + 3]}) != 1:
            skipped += 1
            continue
        if seen is None:
            unseen += 1
            continue
        # The same frame of the sim, with four quiet frames after it.
        i = sim_index.get(before[-1][4])
        if i is None or i + 5 > len(sim_loop) or len({(f[2], f[3]) for f in sim_loop[max(i - 1, 0):i + 5]}) != 1:
            skipped += 1
            continue
        sim_start = sim_loop[i][0]  # its end: the start of the frame the press falls in
        moment = pressed - tick_start(before[-1][0], phase)
        key_ms = round((sim_start + moment) / 1000)
        key = SIM_KEYS[place][n % len(SIM_KEYS[place])]
        shown = sim_shown(game_dir, work, lead_in + [(key_ms, key)], sim_start, sim_loop[i + 1:i + 5], rect)
        if shown is None:
            sys.exit(f"key_share: the sim did not show press {n + 1} within four frames")
        share = (shown - key_ms * 1000) / 1000
        game.append(share)
        machine.append((seen - pressed) / 1000 - share)

    if not machine:
        sys.exit("key_share: no press to measure")
    print(f"  key to picture: {len(machine)} presses ({skipped} beside an effect or outside the loop, {unseen} not seen), "
          f"in all median {statistics.median(g + m for g, m in zip(game, machine)):.1f} ms, "
          f"99th percentile {percentile([g + m for g, m in zip(game, machine)], 0.99):.1f} ms")
    print(f"    the game's share (from the sim): median {statistics.median(game):.1f} ms, range {min(game):.1f}-{max(game):.1f} ms")
    print(f"    the machine's share: median {statistics.median(machine):.1f} ms, 99th percentile {percentile(machine, 0.99):.1f} ms "
          f"(limit {LIMIT_MS}), longest {max(machine):.1f} ms")


if __name__ == "__main__":
    main()
