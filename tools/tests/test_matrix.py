"""matrix: every cell against an independent Dijkstra (integer lengths below
2^24, so float32 sums are exact) and against route, row by row; each output
format read back with its unreachable marker; Ctrl-C during a long matrix
leaves whole rows and the exit status 5."""
import csv
import io
import os
import re
import shutil
import signal
import struct
import subprocess
import time

from coords_support import *
from support import *


def read_npy(path):
    """(shape, cells) of a float32 C-order .npy v1.0 file, parsed by hand."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x93NUMPY\x01\x00", "npy magic and version 1.0"
    size = struct.unpack_from("<H", data, 8)[0]
    header = eval(data[10:10 + size].decode("latin1"))  # a Python literal by the format's definition
    assert header["descr"] == "<f4" and header["fortran_order"] is False and (10 + size) % 16 == 0
    rows, cols = header["shape"]
    body = data[10 + size:]
    assert len(body) == 4 * rows * cols, "npy body holds shape's cells"
    cells = struct.unpack("<%df" % (rows * cols), body)
    return (rows, cols), [list(cells[r * cols:(r + 1) * cols]) for r in range(rows)]


def read_bin(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, s, t, written = struct.unpack_from("<8sIIII", data, 0)
    assert magic == b"VPMATRIX" and version == 1
    sources = list(struct.unpack_from("<%di" % s, data, 24))
    targets = list(struct.unpack_from("<%di" % t, data, 24 + 4 * s))
    start = 24 + 4 * (s + t)
    assert len(data) == start + 4 * written * t
    cells = struct.unpack_from("<%df" % (written * t), data, start)
    return sources, targets, [list(cells[r * t:(r + 1) * t]) for r in range(written)]


INF = float("inf")


def expected_rows(records, sources, targets):
    rows = []
    for s in sources:
        dist = dijkstra(records, s)
        rows.append([dist.get(t, INF) for t in targets])
    return rows


def check_formats(tmp):
    text, coords = jittered_town(12, 3, False)
    src = write(os.path.join(tmp, "town.csv"), text)
    topo = os.path.join(tmp, "town.topo")
    run_json("convert", src, topo)
    _, _, records = read_topo(topo)
    records.append((9999, 500, 501, 7.0, 0))  # an island: unreachable from the town
    topo = write_topo(topo, records)
    coords.update({500: (5000.0, 5000.0), 501: (5100.0, 5000.0)})
    write_coords(os.path.join(tmp, "town.coords"), 0, coords)
    nodes = sorted({n for r in records for n in r[1:3]})
    # Sources: ids, and points that snap (by brute force here) to nodes.
    points = [(130.0, 470.0), (5060.0, 4990.0)]
    snapped = [nearest(coords, p, False)[1] for p in points]
    source_ids = [1, 17, 144, 500]
    s_file = write(os.path.join(tmp, "sources.txt"), "node\n# depots\n" + "".join("%d\n" % s for s in source_ids) +
                   "".join("%r,%r\n" % p for p in points))
    sources = source_ids + snapped
    want = expected_rows(records, sources, nodes)

    status, out, err = run("matrix", topo, "--sources", s_file, "--targets", "all")
    check(status == 0, "matrix csv: %d %r" % (status, err))
    rows = list(csv.reader(io.StringIO(out)))
    check(rows[0] == ["source"] + [str(n) for n in nodes], "CSV header: the targets")
    got = [[float(c) if c else INF for c in r[1:]] for r in rows[1:]]
    check([int(r[0]) for r in rows[1:]] == sources and got == want, "CSV cells are the Dijkstra distances")

    npy = os.path.join(tmp, "m.npy")
    check(run("matrix", topo, "--sources", s_file, "--targets", "all", "--format", "npy", "-o", npy)[0] == 0, "npy")
    shape, cells = read_npy(npy)
    check(shape == (len(sources), len(nodes)) and cells == want, "npy cells, inf unreachable")

    status, out, _ = run("matrix", topo, "--sources", s_file, "--targets", "all", "--format", "json")
    m = json.loads(out)
    check(m["complete"] and m["sources"] == sources and m["targets"] == nodes, "JSON ids")
    check(m["distances"] == [[None if c == INF else c for c in r] for r in want], "JSON cells, null unreachable")

    binary = os.path.join(tmp, "m.bin")
    run("matrix", topo, "--sources", s_file, "--targets", "all", "--format", "bin", "-o", binary, "--threads", 3)
    check(read_bin(binary) == (sources, nodes, want), "bin layout and cells")

    # Row by row against route (the library's stp through the tool's other path).
    pairs = write(os.path.join(tmp, "pairs.txt"), "".join("%d %d\n" % (sources[1], t) for t in nodes))
    status, out, _ = run("route", topo, "--pairs", pairs, "--json")
    lengths = [json.loads(line).get("length", INF) for line in out.splitlines()]
    check(lengths == want[1], "row of node %d equals route's lengths" % sources[1])

    errors = {}  # standard error by case: the missing node's message is read again below
    for args, expected in [(["--sources", s_file], 2), (["--sources", s_file, "--targets", "all", "--format", "xml"], 2),
                           (["--sources", write(os.path.join(tmp, "bad.txt"), "1\n4242\n"), "--targets", "all"], 3),
                           (["--sources", s_file, "--targets", "all", "--format", "npy"], 2)]:
        status, _, err = run("matrix", topo, *args)
        errors[tuple(args)] = err
        check(status == expected, "matrix %s: status %d (%r)" % (args, status, err))
    status, out, _ = run("matrix", topo, "--sources", os.path.join(tmp, "bad.txt"), "--targets", "all",
                         "--format", "json")
    check(status == 3 and json.loads(out)["status"] == 3, "a missing node under JSON: one failure object")
    check("line 2" in errors["--sources", os.path.join(tmp, "bad.txt"), "--targets", "all"],
          "a missing node is named by its line")


def part_size(path):
    """Bytes in the temporary beside `path` that becomes it once closed."""
    folder, base = os.path.split(path)
    parts = [n for n in os.listdir(folder) if n.startswith("." + base + ".") and n.endswith(".part")]
    return os.path.getsize(os.path.join(folder, parts[0])) if parts else 0


def interrupt(args, done_when, env, stdout=subprocess.PIPE, sig=signal.SIGINT):
    """Runs the tool and signals it as soon as done_when() holds: each poll
    is a stat or two, while every moment waited is rows the tool computes."""
    p = subprocess.Popen([TOOL] + [str(a) for a in args], stdout=stdout, stderr=subprocess.PIPE, env=env)
    deadline = time.time() + 120
    while not done_when() and time.time() < deadline and p.poll() is None:
        time.sleep(0.002)
    p.send_signal(sig)
    out, err = p.communicate(timeout=120)
    return p.returncode, err.decode()


def check_json_stopped(topo, t_file, targets, first, env, tmp):
    """Stopped with the JSON matrix on standard output: that document, which
    names the failure, is the only JSON there."""
    path = os.path.join(tmp, "stdout.json")
    with open(path, "wb") as stdout:
        status, err = interrupt(["matrix", topo, "--sources", "all", "--targets", t_file, "--format", "json"],
                                lambda: os.path.getsize(path) > 20000, env, stdout)
    with open(path) as f:
        text = f.read()
    try:
        m = json.loads(text)  # fails on a second document after the first
    except ValueError as e:
        check(False, "Ctrl-C JSON: one document on stdout (%s): %r" % (e, text[-300:]))
        return
    check(status == 5 and "stopped" in err, "Ctrl-C JSON: exit status 5: %d %r" % (status, err))
    check(m["complete"] is False and m["status"] == 5 and "stopped" in m["error"], "Ctrl-C JSON: the failure inside")
    check(0 < m["rows_written"] == len(m["distances"]) < m["rows_total"] == len(m["sources"]), "Ctrl-C JSON: counts")
    check(all(len(r) == len(targets) for r in m["distances"]) and m["distances"][0] == [first[t] for t in targets],
          "Ctrl-C JSON: whole rows, the first one right")


def check_ctrl_c(tmp):
    side = 220
    records, k = [], 1
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            if c + 1 < side:
                records.append((k, n, n + 1, 1 + (n * 7) % 13, 0))
                k += 1
            if r + 1 < side:
                records.append((k, n, n + side, 1 + (n * 5) % 11, 0))
                k += 1
    topo = write_topo(os.path.join(tmp, "big.topo"), records)
    targets = list(range(1, side * side + 1, 997))
    t_file = write(os.path.join(tmp, "targets.txt"), "".join("%d\n" % t for t in targets))
    env = dict(os.environ, VIAPATH_THREADS="2")
    out = os.path.join(tmp, "big.csv")
    status, err = interrupt(["matrix", topo, "--sources", "all", "--targets", t_file, "-o", out],
                            lambda: part_size(out) > 4000, env)
    check(status == 5 and "stopped" in err, "Ctrl-C: exit status 5: %d %r" % (status, err))
    with open(out) as f:
        text = f.read()
    lines = text.split("\n")
    check(text.endswith("\n") and all(len(l.split(",")) == len(targets) + 1 for l in lines[:-1]),
          "Ctrl-C: whole rows only")
    check(2 < len(lines) - 2 < side * side, "Ctrl-C: stopped part way (%d rows)" % (len(lines) - 2))
    first = dijkstra(records, 1)
    check([float(c) for c in lines[1].split(",")[1:]] == [first[t] for t in targets], "Ctrl-C: rows are right")
    npy = os.path.join(tmp, "big.npy")
    status, _ = interrupt(["matrix", topo, "--sources", "all", "--targets", t_file, "--format", "npy", "-o", npy],
                          lambda: part_size(npy) > 128 + 4 * len(targets) * 20, env)
    shape, cells = read_npy(npy)
    check(status == 5 and 0 < shape[0] < side * side and shape[1] == len(targets), "Ctrl-C npy: shape %s" % (shape,))
    check(cells[0] == [first[t] for t in targets], "Ctrl-C npy: first row")
    check_json_stopped(topo, t_file, targets, first, env, tmp)
    check_other_signals(topo, t_file, targets, first, env, tmp)


def check_other_signals(topo, t_file, targets, first, env, tmp):
    """SIGTERM and SIGHUP stop the matrix as Ctrl-C does: whole rows, a header
    that counts them, and on standard output the count of rows that reached it."""
    for sig in (signal.SIGTERM, signal.SIGHUP):
        for fmt in ("npy", "bin"):
            out = os.path.join(tmp, "sig.%s" % fmt)
            # The bin header lists every source and target before the first row.
            head = 128 if fmt == "npy" else 24 + 4 * (len(first) + len(targets))
            status, err = interrupt(["matrix", topo, "--sources", "all", "--targets", t_file, "--format", fmt,
                                     "-o", out], lambda: part_size(out) > head + 4 * len(targets) * 20, env,
                                    sig=sig)
            check(status == 5 and "stopped" in err, "%s %s: exit status 5: %d %r" % (sig.name, fmt, status, err))
            if status != 5:
                continue
            rows = read_npy(out)[1] if fmt == "npy" else read_bin(out)[2]
            check(0 < len(rows) and rows[0] == [first[t] for t in targets], "%s %s: whole rows" % (sig.name, fmt))
        path = os.path.join(tmp, "sig-stdout.csv")
        with open(path, "wb") as stdout:
            status, err = interrupt(["matrix", topo, "--sources", "all", "--targets", t_file],
                                    lambda: os.path.getsize(path) > 20000, env, stdout, sig=sig)
        with open(path) as f:
            lines = f.read().split("\n")
        said = re.search(r"holds the first (\d+) of", err)
        check(status == 5 and said and int(said.group(1)) == len(lines) - 2 and lines[-1] == "",
              "%s CSV on standard output: the count is the rows there (%d lines, %r)" % (sig.name, len(lines), err))


def check_free_space(tmp):
    """An all-sources matrix that cannot fit the free space is refused before
    it is computed (exit status 6), leaving no file."""
    free = os.statvfs(tmp).f_bavail * os.statvfs(tmp).f_frsize
    n = int((free / 2) ** 0.5) + 1  # 4 n^2 bytes of npy: twice the free space
    if n > 3000000:
        print("free space too large to outgrow with a small network; not checked")
        return
    topo = os.path.join(tmp, "path.topo")
    with open(topo, "wb") as f:
        f.write(struct.pack("<ii", n, n - 1))
        f.write(b"".join(struct.pack("<iiidi", k, k, k + 1, 1.0, 0) for k in range(1, n)))
    out = os.path.join(tmp, "huge.npy")
    status, _, err = run("matrix", topo, "--sources", "all", "--targets", "all", "--format", "npy", "-o", out,
                         timeout=120)
    check(status == 6 and "free" in err and not os.path.exists(out), "no room: exit status 6 (%d %r)" % (status, err))
    check(not [p for p in os.listdir(tmp) if p.endswith(".part")], "no room: no temporary left")
    os.remove(topo)


tmp = workdir()
check_formats(tmp)
check_ctrl_c(tmp)
check_free_space(tmp)
shutil.rmtree(tmp)
finish()
