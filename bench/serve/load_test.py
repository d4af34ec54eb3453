"""Load test of viapath serve (a benchmark, not a test): a bounded number of
route requests over keep-alive connections on loopback (load_client.cpp, on
cpp-httplib's client, built here: wrk runs for a time, not a count), the
requests per second, the latency percentiles and the server's resident memory
sampled over the run, beside `viapath route --pairs` on the same node pairs
in the same run.

    /usr/bin/python3 bench/serve/load_test.py [--build build/linux] [--requests 100000]
        [--threads 4] [--connections 4] [--network andorra|monaco]
        [--server-cores 6,7] [--client-cores 6,7]

The network is made from the OpenStreetMap extract in ../shared/data/osm
(VIAPATH_DATA) by tools/tests/serve/make_osm_network.py. Pairs are drawn from
the largest strongly connected part, so every request has a route."""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "tests", "serve"))

def largest_component(gr):
    """Node ids of the largest strongly connected part (Kosaraju, iterative)."""
    out, back = {}, {}
    with open(gr) as f:
        for line in f:
            if line.startswith("a "):
                _, a, b, _ = line.split()
                out.setdefault(int(a), []).append(int(b))
                back.setdefault(int(b), []).append(int(a))
    nodes = sorted(set(out) | set(back))
    order, seen = [], set()
    for root in nodes:
        if root in seen:
            continue
        seen.add(root)
        stack = [(root, iter(out.get(root, [])))]
        while stack:
            node, it = stack[-1]
            nxt = next((m for m in it if m not in seen), None)
            if nxt is None:
                order.append(node)
                stack.pop()
            else:
                seen.add(nxt)
                stack.append((nxt, iter(out.get(nxt, []))))
    part, best = {}, []
    for root in reversed(order):
        if root in part:
            continue
        members, stack = [], [root]
        part[root] = root
        while stack:
            node = stack.pop()
            members.append(node)
            for m in back.get(node, []):
                if m not in part:
                    part[m] = root
                    stack.append(m)
        if len(members) > len(best):
            best = members
    return sorted(best)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "linux"))
    ap.add_argument("--requests", type=int, default=100000)
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--connections", type=int, default=4)
    ap.add_argument("--network", default="andorra")
    ap.add_argument("--server-cores", default="6,7")
    ap.add_argument("--client-cores", default="6,7")
    ap.add_argument("--log", action="store_true", help="keep the log line per request")
    ap.add_argument("--search", default="dijkstra", choices=("dijkstra", "hierarchy"),
                    help="hierarchy: viapath prepare first, and the server answers from it")
    args = ap.parse_args()
    tool = os.path.join(args.build, "tools", "viapath")
    data = os.environ.get("VIAPATH_DATA", os.path.join(ROOT, "..", "shared", "data"))
    extract = {"andorra": "andorra.osm.pbf", "monaco": "monaco.osm.gz"}[args.network]
    work = tempfile.mkdtemp(prefix="viapath-load-")
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools/tests/serve/make_osm_network.py"),
                    os.path.join(data, "osm", extract), work, args.network], check=True)
    gr, co = (os.path.join(work, args.network + ext) for ext in (".gr", ".co"))
    topo = os.path.join(work, args.network + ".topo")
    subprocess.run([tool, "convert", gr, topo, "--coords", co], check=True,
                   stdout=subprocess.DEVNULL)
    if args.search == "hierarchy":
        subprocess.run([tool, "prepare", topo], check=True, stdout=subprocess.DEVNULL)
    where = {}
    with open(co) as f:
        for line in f:
            if line.startswith("v "):
                _, n, x, y = line.split()
                where[int(n)] = (int(x) / 1e6, int(y) / 1e6)
    nodes = largest_component(gr)
    rnd = random.Random(23)
    pairs = [(rnd.choice(nodes), rnd.choice(nodes)) for _ in range(args.requests)]
    with open(os.path.join(work, "paths.txt"), "w") as f:
        for a, b in pairs:
            f.write("/route/v1/driving/%.6f,%.6f;%.6f,%.6f?overview=false\n" %
                    (where[a] + where[b]))
    with open(os.path.join(work, "pairs.txt"), "w") as f:
        f.write("".join("%d %d\n" % p for p in pairs))
    client = os.path.join(work, "load_client")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "cpp-httplib"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["g++", "-O2", "-std=c++17", "-o", client,
                    os.path.join(ROOT, "bench", "serve", "load_client.cpp")] + flags +
                   ["-pthread"], check=True)

    # The same pairs in one batch of the tool.
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", args.server_cores.split(",")[0], tool, "route", topo,
                    "--pairs", os.path.join(work, "pairs.txt"), "--search", args.search],
                   check=True,
                   stdout=subprocess.DEVNULL)
    batch = time.perf_counter() - start

    server = subprocess.Popen(["taskset", "-c", args.server_cores, tool, "serve", topo, "--port",
                               "0", "--threads", str(args.threads), "--search", args.search] +
                              ([] if args.log else ["--quiet"]),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    base = server.stdout.readline().split()[-1].rstrip("/")
    samples, running = [], True

    def sample():
        t0 = time.perf_counter()
        while running:
            samples.append((time.perf_counter() - t0, rss_kib(server.pid)))
            time.sleep(0.1)

    sampler = threading.Thread(target=sample)
    rss_idle = rss_kib(server.pid)
    sampler.start()
    host, port = base[len("http://"):].split(":")
    out = subprocess.run(["taskset", "-c", args.client_cores, client, host, port,
                          os.path.join(work, "paths.txt"), str(args.connections)],
                         capture_output=True, text=True, timeout=900).stdout
    running = False
    sampler.join()
    server.terminate()
    server.wait(timeout=20)
    shutil.rmtree(work, True)
    figures = dict(re.findall(r"^(\w[\w.]*) ([0-9.]+)$", out, re.M))
    requests, seconds = int(figures["REQUESTS"]), float(figures["SECONDS"])
    rss = [kib for _, kib in samples]
    early = [kib for t, kib in samples if t <= max(0.3, 1000 / (requests / seconds))]
    print("network %s: %d nodes; %d route requests, %d connections, %d server threads, %s" %
          (args.network, len(where), requests, args.connections, args.threads, args.search))
    print("server:  %.0f requests/s over %.2f s; errors %s" % (requests / seconds, seconds,
                                                               figures["ERRORS"]))
    print("latency: p50 %.0f us, p90 %.0f us, p99 %.0f us, p99.9 %.0f us, max %.0f us" %
          tuple(float(figures[k]) for k in ("P50", "P90", "P99", "P99.9", "MAXLAT")))
    print("memory:  RSS idle %d KiB, after the first 1000 requests %d KiB, at the end %d KiB,"
          " most %d KiB (%d samples)" % (rss_idle, early[-1] if early else 0, rss[-1], max(rss),
                                         len(rss)))
    step = max(1, len(samples) // 10)
    print("RSS over the run (s: KiB): " +
          ", ".join("%.1f: %d" % sample for sample in samples[::step]))
    print("viapath route --pairs, same pairs, one core: %.2f s = %.0f routes/s "
          "(the server: %.2fx its rate)" % (batch, len(pairs) / batch,
                                            (requests / seconds) / (len(pairs) / batch)))


main()
