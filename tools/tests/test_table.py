"""table: cells against an independent search in both modes, the refusal
when the disk is too small, and Ctrl-C leaving whole rows."""
import os
import shutil
import signal
import subprocess
import time

from support import *


def expected_rows(records, kind):
    nodes = sorted({n for r in records if r[4] in (1, -1, 0) for n in r[1:3]})
    rows = []
    for s in nodes:
        dist = dijkstra(records, s)
        if kind == "dist":
            rows.append([dist.get(n, UNREACHED) for n in nodes])
        else:
            rows.append(None)  # predecessors: checked through the distances below
    return nodes, rows


def read_cells(path, kind):
    data = open(path, "rb").read()
    fmt, width = ("<d", 8) if kind == "dist" else ("<i", 4)
    return [struct.unpack_from(fmt, data, k)[0] for k in range(0, len(data), width)]


def check_small(tmp):
    records = [(7, 1, 2, 2.5, 1), (8, -3, 1, 1.0, 0), (9, 2, 5, 0.5, -1), (10, 5, 5, 1.0, 0),
               (11, 2, 8, 0.25, 0), (12, 8, 1, 4.0, 1)]
    topo = write_topo(os.path.join(tmp, "t.topo"), records)
    nodes, rows = expected_rows(records, "dist")
    n = len(nodes)
    out = os.path.join(tmp, "t.dist")
    t = run_json("table", topo, out, "--mode", "dist")
    check(t["complete"] and t["rows_written"] == n, "dist table complete")
    check(read_cells(out, "dist") == [c for row in rows for c in row], "dist cells equal the searches")
    out = os.path.join(tmp, "t.pred")
    run_json("table", topo, out)
    pred = read_cells(out, "pred")
    check(len(pred) == n * n, "pred table size")
    # Each predecessor is a neighbour on a shortest route: dist[p] + link = dist[n].
    arcs = arcs_of(records)
    for r, s in enumerate(nodes):
        for c, node in enumerate(nodes):
            p, d = pred[r * n + c], rows[r][c]
            if d == UNREACHED:
                check(p == -1, "unreached cell %d,%d is -1" % (s, node))
            elif node == s:
                check(p == s, "own cell %d is the source" % s)
            else:
                dp = rows[r][nodes.index(p)] if p in nodes else None
                ok = any(x == p and y == node and f32(dp + length) == d for x, y, length, _ in arcs)
                check(ok, "pred cell %d,%d = %d lies on a shortest route" % (s, node, p))


def check_no_space(tmp):
    topo = os.path.join(tmp, "ny.topo")
    run_json("convert", os.path.join(DATA, "NY.gr.xz"), topo)
    n = run_json("info", topo)["nodes"]
    st = os.statvfs(tmp)
    if st.f_bavail * st.f_frsize >= n * n * 4:
        print("skipped the disk space refusal: the disk has room for the NY table")
        return
    out = os.path.join(tmp, "ny.pred")
    start = time.monotonic()
    status, _, err = run("table", topo, out)
    check(status == 6 and "free" in err and err.count("\n") == 1, "refused for lack of space: %d %r" % (status, err))
    check(not os.path.exists(out), "nothing written when refused")


def check_cancel(tmp):
    side = 140
    topo = os.path.join(tmp, "grid.topo")
    run_json("convert", grid_csv(side, os.path.join(tmp, "grid.csv")), topo)
    _, _, records = read_topo(topo)
    n = side * side
    row_bytes = 8 * n
    out = os.path.join(tmp, "grid.dist")
    p = subprocess.Popen([TOOL, "table", topo, out, "--mode", "dist"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and p.poll() is None:
        if os.path.exists(out) and os.path.getsize(out) >= row_bytes:
            break
        time.sleep(0.005)
    p.send_signal(signal.SIGINT)
    _, err = p.communicate(timeout=120)
    err = err.decode()
    size = os.path.getsize(out)
    if p.returncode == 0:
        print("skipped the cancel check: the table was complete before the interrupt")
        return
    check(p.returncode == 5, "cancelled table: status %d (%r)" % (p.returncode, err))
    check(size % row_bytes == 0 and 0 < size < n * row_bytes, "whole rows only: %d bytes" % size)
    check("holds the first %d of %d rows" % (size // row_bytes, n) in err, "message names the rows: " + err)
    cells = read_cells(out, "dist")
    rows = size // row_bytes
    for r in sorted({0, rows - 1}):
        dist = dijkstra(records, r + 1)  # node ids 1..n in ascending order
        check(cells[r * n:(r + 1) * n] == [dist.get(k + 1, UNREACHED) for k in range(n)],
              "row %d of the cancelled table is right" % r)


tmp = workdir()
check_small(tmp)
check_no_space(tmp)
check_cancel(tmp)
shutil.rmtree(tmp)
finish()
