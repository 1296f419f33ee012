#!/usr/bin/env python3
"""What wellenfloh-board costs, on loopback only, bounded in count and time.

  bench/board_bench.py GAME_DIR [RUNS] [SECONDS] [ROUNDS]

1. RUNS recordings (default 100) of games of a few minutes played by the
   sim with random keys (a seeded generator: the same games every time).
2. Verification: each uploaded once, one at a time, to a board of its own:
   uploads per second, and the replay's CPU time per run (the board's
   children's), split into the sim's start-up (a run that ends in the menu
   at once) and its cost per minute of game, and from the two the runs of a
   five-minute game per second per core.
3. The list: the top 100 as JSON under 200 concurrent keep-alive clients
   (wrk, SECONDS each, default 5), from the board and from nginx serving
   the same bytes as a static file, in turns: a round each first that is
   not counted, then ROUNDS (default 5) each. Medians of the requests per
   second, the latency's median and 99th percentile, the server's CPU time
   per request, and the board's share of nginx's rate in each round.
"""

import json
import os
import random
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

# Uploads of the run that ends in the menu, for the sim's start-up.
SHORT_RUNS = 200

KEYS = ["Up", "Down", "Left", "Right", "Space", "Plus", "Minus"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def key_script(rng):
    """Some time in the menu, the game started, then a key every so often."""
    ms = rng.randint(30, 150) * 1000
    items = [f"{ms}:Enter"]
    for _ in range(rng.randint(200, 400)):
        ms += rng.randint(150, 900)
        items.append(f"{ms}:{rng.choice(KEYS)}")
    return " ".join(items)


def make_recordings(game_dir, folder, count):
    rng = random.Random(1991)
    paths = []
    for n in range(count):
        path = os.path.join(folder, f"run{n:03}.wfr")
        subprocess.run([os.path.join(game_dir, "wellenfloh-sim"), "--keys", key_script(rng),
                        "--record", path], cwd=game_dir, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        paths.append(path)
    return paths


def start_board(game_dir, data):
    board = subprocess.Popen([os.path.join(game_dir, "wellenfloh-board"), "--listen",
                              "127.0.0.1:0", "--data", data], stdout=subprocess.PIPE, text=True)
    line = board.stdout.readline()
    port = int(re.search(r":(\d+)/$", line.strip()).group(1))
    return board, f"http://127.0.0.1:{port}"


def children_cpu(pid):
    """CPU seconds of the reaped children of pid (cutime + cstime)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[13]) + int(fields[14])) / os.sysconf("SC_CLK_TCK")


def cpu_of(pids):
    """CPU seconds so far of the processes pids (utime + stime)."""
    total = 0
    for pid in pids:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


def children_of(pid):
    kids = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            kids += [int(k) for k in f.read().split()]
    return kids


def upload(url, path, n):
    with open(path, "rb") as f:
        body = f.read()
    # Each upload from a client of its own, as a proxy on this machine says,
    # so that the upload limits leave the benchmark alone.
    request = urllib.request.Request(f"{url}/api/runs?name=bench{n}", data=body, method="POST",
                                     headers={"X-Forwarded-For": f"10.0.{n // 250}.{n % 250}"})
    with urllib.request.urlopen(request) as answer:
        return answer.status, json.load(answer)


def wrk(url, seconds):
    out = subprocess.run(["wrk", "-t", "4", "-c", "200", "-d", f"{seconds}s", "--latency", url],
                         check=True, capture_output=True, text=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))

    def percentile(p):
        value, unit = re.search(rf"\s{p}%\s+([\d.]+)(us|ms|s)", out).groups()
        return float(value) * {"us": 0.001, "ms": 1, "s": 1000}[unit]

    return rate, percentile(50), percentile(99)


def start_nginx(folder, port):
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""daemon off; worker_processes auto; pid {folder}/nginx.pid;
error_log {folder}/error.log; events {{ worker_connections 1024; }}
http {{ access_log off; server {{ listen 127.0.0.1:{port}; root {folder};
location / {{ default_type application/json; }} }} }}
""")
    nginx = subprocess.Popen(["nginx", "-c", conf, "-p", folder])
    for _ in range(50):
        try:
            socket.create_connection(("127.0.0.1", port)).close()
            return nginx
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("nginx did not start")


def verification(game_dir, work, paths):
    """Each recording uploaded once, one at a time; the proofs and the
    children's CPU seconds of each upload, and the same for a run that ends
    in the menu at once (the sim's start-up)."""
    short = os.path.join(work, "short.wfr")
    subprocess.run([os.path.join(game_dir, "wellenfloh-sim"), "--keys",
                    "1000:Right 1200:Right 1400:Enter", "--record", short], cwd=game_dir,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    board, url = start_board(game_dir, work)
    try:
        proofs = []
        before = children_cpu(board.pid)
        start = time.monotonic()
        for n, path in enumerate(paths):
            status, run = upload(url, path, n)
            if status in (200, 201):
                proofs.append(run)
        wall = time.monotonic() - start
        cpu = children_cpu(board.pid) - before
        # The short run is no finished game: it is refused after its replay.
        # The kernel counts children's CPU in ticks: only a sum of many is
        # exact enough.
        before = children_cpu(board.pid)
        for n in range(SHORT_RUNS):
            try:
                upload(url, short, len(paths) + n)
            except urllib.error.HTTPError:
                pass
        startup = (children_cpu(board.pid) - before) / SHORT_RUNS
        return board, url, proofs, cpu, wall, startup
    except BaseException:
        board.terminate()
        board.wait()
        raise


def main():
    game_dir = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    work = tempfile.mkdtemp(prefix="wellenfloh-board-bench-")
    try:
        paths = make_recordings(game_dir, work, count)
        board, url, proofs, cpu, wall, startup = verification(game_dir, work, paths)
        try:
            minutes = [r["game_ms"] / 60000 for r in proofs]
            per_minute = (cpu - len(paths) * startup) / sum(minutes)
            five = startup + 5 * per_minute
            print(f"verification: {len(proofs)} of {count} runs listed (median game "
                  f"{statistics.median(minutes):.1f} min, "
                  f"{statistics.median(os.path.getsize(p) for p in paths) / 1024:.0f} KiB)")
            print(f"  {count / wall:.1f} uploads per second, one at a time "
                  f"({wall / count * 1000:.0f} ms each, upload to answer)")
            print(f"  replay CPU {cpu / count * 1000:.1f} ms a run: "
                  f"{count / cpu:.0f} runs per second per core")
            print(f"  of it the sim's start-up {startup * 1000:.1f} ms (a run that ends in the "
                  f"menu), then {per_minute * 1000:.2f} ms a minute of game: a five-minute game "
                  f"{five * 1000:.1f} ms, {1 / five:.0f} runs per second per core")

            with urllib.request.urlopen(f"{url}/api/runs?limit=100") as answer:
                listed = answer.read()
            with open(os.path.join(work, "runs.json"), "wb") as f:
                f.write(listed)
            nginx_port = free_port()
            nginx = start_nginx(work, nginx_port)
            try:
                servers = {"board": (f"{url}/api/runs?limit=100", [board.pid]),
                           "nginx": (f"http://127.0.0.1:{nginx_port}/runs.json",
                                     children_of(nginx.pid))}
                print(f"the top 100 ({len(listed)} bytes), 200 keep-alive clients, {seconds} s "
                      f"a round, {rounds} rounds each in turns after one not counted:")
                results = {name: [] for name in servers}
                for round_ in range(rounds + 1):
                    for name, (target, pids) in servers.items():
                        before = cpu_of(pids)
                        rate, p50, p99 = wrk(target, seconds)
                        per_request = (cpu_of(pids) - before) / (rate * seconds)
                        if round_ > 0:
                            results[name].append((rate, p50, p99, per_request))
                for name, runs in results.items():
                    rate, p50, p99, per_request = (statistics.median(r[i] for r in runs)
                                                   for i in range(4))
                    print(f"  {name}: {rate:8.0f} requests/s, p50 {p50:.2f} ms, p99 {p99:.2f} ms, "
                          f"{per_request * 1e6:.1f} us CPU a request "
                          f"(rates {', '.join(f'{r[0]:.0f}' for r in runs)})")
                shares = [b[0] / n[0] for b, n in zip(results["board"], results["nginx"])]
                print(f"  the board's rate {statistics.median(shares) * 100:.1f} % of nginx's "
                      f"(median of the rounds: {', '.join(f'{s * 100:.0f}' for s in shares)})")
            finally:
                nginx.terminate()
                nginx.wait()
        finally:
            board.terminate()
            board.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
