#!/usr/bin/env python3
"""What wellenfloh-board costs, on loopback only, bounded in count and time.

  bench/board_bench.py GAME_DIR [RUNS] [SECONDS]

1. RUNS recordings (default 100) of games of a few minutes played by the
   sim with random keys (a seeded generator: the same games every time).
2. Verification: each uploaded once, one at a time, to a board of its own:
   uploads per second on one core, and the replay's CPU time per run (the
   board's children's).
3. The list: the top 100 as JSON under 200 concurrent keep-alive clients
   (wrk, SECONDS each, default 10), from the board and from nginx serving
   the same bytes as a static file, side by side: requests per second and
   the latency's median and 99th percentile.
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
import urllib.request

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


def main():
    game_dir = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    work = tempfile.mkdtemp(prefix="wellenfloh-board-bench-")
    try:
        paths = make_recordings(game_dir, work, count)
        board, url = start_board(game_dir, work)
        try:
            proofs = []
            cpu_before = children_cpu(board.pid)
            start = time.monotonic()
            for n, path in enumerate(paths):
                status, run = upload(url, path, n)
                if status in (200, 201):
                    proofs.append(run)
            wall = time.monotonic() - start
            cpu = children_cpu(board.pid) - cpu_before
            minutes = statistics.median(r["game_ms"] for r in proofs) / 60000
            print(f"verification: {len(proofs)} of {count} runs listed (median game "
                  f"{minutes:.1f} min, {statistics.median(os.path.getsize(p) for p in paths) / 1024:.0f} KiB)")
            print(f"  {count / wall:.1f} uploads per second, one at a time "
                  f"({wall / count * 1000:.0f} ms each, upload to answer)")
            print(f"  replay CPU {cpu / count * 1000:.0f} ms a run: "
                  f"{count / cpu:.1f} runs per second per core")

            with urllib.request.urlopen(f"{url}/api/runs?limit=100") as answer:
                listed = answer.read()
            with open(os.path.join(work, "runs.json"), "wb") as f:
                f.write(listed)
            nginx_port = free_port()
            nginx = start_nginx(work, nginx_port)
            try:
                print(f"the top 100 ({len(listed)} bytes), 200 keep-alive clients, {seconds} s each:")
                for name, target in (("board", f"{url}/api/runs?limit=100"),
                                     ("nginx", f"http://127.0.0.1:{nginx_port}/runs.json")):
                    rate, p50, p99 = wrk(target, seconds)
                    print(f"  {name}: {rate:8.0f} requests/s, p50 {p50:.2f} ms, p99 {p99:.2f} ms")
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
