"""table: cells against an independent search in both modes, refusals of an
OUT that is the input or a directory, replacing OUT only by a complete table,
the refusal when the disk is too small, and Ctrl-C leaving whole rows."""
import os
import shutil
import signal
import stat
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
    n = run_json("convert", os.path.join(DATA, "NY.gr.xz"), topo)["nodes"]
    st = os.statvfs(tmp)
    if st.f_bavail * st.f_frsize >= n * n * 4:
        print("skipped the disk space refusal: the disk has room for the NY table")
        return
    out = os.path.join(tmp, "ny.pred")
    start = time.monotonic()
    status, _, err = run("table", topo, out)
    check(status == 6 and "free" in err and err.count("\n") == 1,
          "refused for lack of space: %d %r" % (status, err))
    check(not os.path.exists(out), "nothing written when refused")


def partial_files(directory, out=""):
    """The files kept beside OUT (all of them when no OUT is named)."""
    prefix = "." + os.path.basename(out) + "." if out else "."
    return sorted(f for f in os.listdir(directory) if f.startswith(prefix) and f.endswith(".part"))


def check_refusals(tmp):
    """OUT must never be the input itself, however named, nor a directory."""
    records = [(1, 1, 2, 1.0, 0), (2, 2, 3, 2.0, 1)]
    topo = write_topo(os.path.join(tmp, "own.topo"), records)
    original = open(topo, "rb").read()
    os.link(topo, os.path.join(tmp, "own-hard.topo"))
    os.symlink("own.topo", os.path.join(tmp, "own-link.topo"))
    os.mkdir(os.path.join(tmp, "sub"))
    cases = [  # (OUT, status, text in the message)
        (topo, 1, "is the input file itself"),
        (os.path.join(tmp, "own-hard.topo"), 1, "is the input file itself"),
        (os.path.join(tmp, "own-link.topo"), 1, "is the input file itself"),
        (os.path.join(tmp, "sub", "..", "own.topo"), 1, "is the input file itself"),
        (os.path.join(tmp, "sub"), 1, "is a directory"),
        (os.path.join(tmp, "missing", "t.pred"), 1, "No such file or directory"),
    ]
    for out, want, text in cases:
        status, _, err = run("table", topo, out)
        check(status == want and text in err and err.count("\n") == 1,
              "table onto %s: status %d, %r" % (out, status, err))
        check(open(topo, "rb").read() == original, "the input is unchanged after a table onto " + out)
    status, _, err = run("table", topo, os.path.join(tmp, "d.pred"), "--dialog")
    check(status == 2 and "Windows" in err, "--dialog here says why there is no dialog: %d %r" % (status, err))
    check(os.path.isdir(os.path.join(tmp, "sub")), "the directory named as OUT is still one")
    check(not os.path.exists(os.path.join(tmp, "missing")), "no directory made for OUT")
    check(partial_files(tmp) == [] and partial_files(os.path.join(tmp, "sub")) == [],
          "no partial file left by a refused table")


def check_replacing(tmp):
    """A complete table replaces the file at OUT, keeps its mode, and leaves
    nothing beside it; a symbolic link at OUT is refused, not written through."""
    records = [(7, 1, 2, 2.5, 1), (8, 2, 3, 1.0, 0), (9, 3, 1, 0.5, 1)]
    topo = write_topo(os.path.join(tmp, "r.topo"), records)
    nodes, rows = expected_rows(records, "dist")
    want = [c for row in rows for c in row]
    out = write(os.path.join(tmp, "r.dist"), b"an older table")
    os.chmod(out, 0o640)
    os.symlink("r.dist", os.path.join(tmp, "r-link.dist"))
    status, _, err = run("table", topo, os.path.join(tmp, "r-link.dist"), "--mode", "dist")
    check(status == 1 and "symbolic link" in err, "a symlink at OUT is refused: %d %r" % (status, err))
    check(open(out, "rb").read() == b"an older table", "nothing written through the symlink")
    status, _, err = run("table", topo, out, "--mode", "dist")
    check(status == 0, "table over an existing file: %d %r" % (status, err))
    check(read_cells(out, "dist") == want, "the existing file now holds the table")
    check(os.stat(out).st_mode & 0o777 == 0o640, "the replaced file keeps its mode")
    check(partial_files(tmp) == [], "nothing left beside OUT after a complete table")
    # A device takes the table as a stream: never replaced, no free space of its own.
    status, text, err = run("table", topo, "/dev/null")
    size = len(nodes) * len(nodes) * 4
    check(status == 0 and ("(%d bytes)" % size) in text and "PB" not in text + err,
          "table to /dev/null: %d %r %r" % (status, text, err))
    check(stat.S_ISCHR(os.stat("/dev/null").st_mode), "/dev/null is still a device")


def interrupt_table(topo, out, row_bytes):
    """Starts a table, sends Ctrl-C once a whole row is on disk; (status, stderr)."""
    directory = os.path.dirname(out)
    before = set(partial_files(directory, out))
    p = subprocess.Popen([TOOL, "table", topo, out, "--mode", "dist"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and p.poll() is None:
        new = [f for f in partial_files(directory, out) if f not in before]
        if new and os.path.getsize(os.path.join(directory, new[0])) >= row_bytes:
            break
        time.sleep(0.005)
    p.send_signal(signal.SIGINT)
    _, err = p.communicate(timeout=120)
    return p.returncode, err.decode()


def check_cancel(tmp):
    """Ctrl-C keeps the whole rows in a file of their own beside OUT, named in
    the message; OUT is never touched: not created, or left as it was."""
    side = 140
    topo = os.path.join(tmp, "grid.topo")
    run_json("convert", grid_csv(side, os.path.join(tmp, "grid.csv")), topo)
    _, _, records = read_topo(topo)
    n = side * side
    row_bytes = 8 * n
    existing = os.urandom(3 * row_bytes + 5)  # stands for a complete table of another run
    for case in ("new", "existing"):
        out = os.path.join(tmp, "grid-%s.dist" % case)
        if case == "existing":
            write(out, existing)
        status, err = interrupt_table(topo, out, row_bytes)
        if status == 0:
            print("skipped the cancel check: the table was complete before the interrupt")
            return
        check(status == 5, "cancelled table (%s OUT): status %d (%r)" % (case, status, err))
        named = partial_files(tmp, out)
        check(len(named) == 1 and os.path.join(tmp, named[0]) in err, "message names the partial file: " + err)
        if case == "new":
            check(not os.path.exists(out) and "was not created" in err, "a stopped table creates no OUT")
        else:
            check(open(out, "rb").read() == existing and "is unchanged" in err, "the existing OUT is unchanged")
        if not named:
            continue
        partial = os.path.join(tmp, named[0])
        size = os.path.getsize(partial)
        check(size % row_bytes == 0 and 0 < size < n * row_bytes, "whole rows only: %d bytes" % size)
        check("holds the first %d of %d rows" % (size // row_bytes, n) in err, "message names the rows: " + err)
        cells = read_cells(partial, "dist")
        rows = size // row_bytes
        for r in sorted({0, rows - 1}):
            dist = dijkstra(records, r + 1)  # node ids 1..n in ascending order
            check(cells[r * n:(r + 1) * n] == [dist.get(k + 1, UNREACHED) for k in range(n)],
                  "row %d of the cancelled table is right" % r)
        os.remove(partial)


tmp = workdir()
check_small(tmp)
check_refusals(tmp)
check_replacing(tmp)
check_no_space(tmp)
check_cancel(tmp)
shutil.rmtree(tmp)
finish()
