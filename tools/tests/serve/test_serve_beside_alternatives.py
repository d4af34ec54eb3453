"""viapath serve over a prepared hierarchy: the routes and tables that the
hierarchy answers do not wait for alternatives, which the library's via
ranking computes one request at a time. One client asks for alternatives
without a pause while others ask for plain routes and tables, the server
allowed to wait at most 1 ms for the library: not one of theirs may be
refused as busy, and each must be the answer the same request has alone."""
import os
import random
import sys
import threading
import time

from server_support import Server, convert, coords_text

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support import check, finish, run, workdir  # noqa: E402

# Junctions along each side of the grid: alternatives across it take long enough
# that most plain requests arrive while the library is computing them.
SIDE = 90
PLAIN_CLIENTS = 4
REQUESTS_EACH = 60


def node(row, col):
    return row * SIDE + col + 1


def where(n):
    row, col = divmod(n - 1, SIDE)
    return (7.0 + col * 0.001, 43.0 + row * 0.001)


def write_grid(directory, rng):
    """A grid of two-way streets of uneven lengths as DIRECTORY/grid.gr and grid.co."""
    arcs = []
    for row in range(SIDE):
        for col in range(SIDE):
            for r, c in ((row + 1, col), (row, col + 1)):
                if r < SIDE and c < SIDE:
                    length = rng.randint(60, 140)
                    arcs += [(node(row, col), node(r, c), length), (node(r, c), node(row, col), length)]
    with open(os.path.join(directory, "grid.gr"), "w") as f:
        f.write("p sp %d %d\n" % (SIDE * SIDE, len(arcs)))
        f.writelines("a %d %d %d\n" % arc for arc in arcs)
    with open(os.path.join(directory, "grid.co"), "w") as f:
        f.write("p aux sp co %d\n" % (SIDE * SIDE))
        for n in range(1, SIDE * SIDE + 1):
            x, y = where(n)
            f.write("v %d %d %d\n" % (n, round(x * 1e6), round(y * 1e6)))


def plain_paths(rng):
    """Routes without alternatives and small tables between random junctions."""
    pick = lambda: where(rng.randint(1, SIDE * SIDE))  # noqa: E731
    paths = []
    for i in range(REQUESTS_EACH * PLAIN_CLIENTS):
        if i % 5 == 4:
            paths.append("/table/v1/car/%s" % coords_text([pick() for _ in range(5)]))
        else:
            paths.append("/route/v1/car/%s?annotations=nodes" % coords_text([pick(), pick()]))
    return paths


def main():
    directory = workdir()
    rng = random.Random(41)
    write_grid(directory, rng)
    topo = convert("grid", directory, source_dir=directory)
    status, _, err = run("prepare", topo)
    check(status == 0, "prepare: %s" % err)
    server = Server(topo, "--search", "hierarchy", "--threads", str(PLAIN_CLIENTS + 2),
                    "--max-wait", "1", "--quiet")
    paths = plain_paths(rng)
    alone = [server.get(p) for p in paths]
    check(all(status == 200 for status, _ in alone), "every plain request answers alone")

    corners = coords_text([where(node(0, 0)), where(node(SIDE - 1, SIDE - 1))])
    detours = "/route/v1/car/%s?alternatives=3" % corners
    detour_statuses, first_detour, stop = [], threading.Event(), threading.Event()
    detour_spans = []  # (sent, answered) of each request for alternatives

    def ask_for_detours():
        while not stop.is_set():
            sent = time.monotonic()
            detour_statuses.append(server.get(detours)[0])
            detour_spans.append((sent, time.monotonic()))
            first_detour.set()

    together, plain_spans = [None] * len(paths), [None] * len(paths)

    def ask_plainly(k):
        for i in range(k, len(paths), PLAIN_CLIENTS):
            sent = time.monotonic()
            together[i] = server.get(paths[i])
            plain_spans[i] = (sent, time.monotonic())

    detourer = threading.Thread(target=ask_for_detours)
    detourer.start()
    first_detour.wait(60)
    detours_before = len(detour_statuses)
    clients = [threading.Thread(target=ask_plainly, args=(k,)) for k in range(PLAIN_CLIENTS)]
    for t in clients:
        t.start()
    for t in clients:
        t.join()
    detours_beside = len(detour_statuses) - detours_before
    stop.set()
    detourer.join()

    check(detours_beside >= 2,
          "alternatives were computed beside the plain requests (%d times)" % detours_beside)
    beside = sum(any(a < end and sent < b for a, b in detour_spans) for sent, end in plain_spans)
    check(beside >= 0.9 * len(paths), "plain requests asked while alternatives were: %d of %d" %
          (beside, len(paths)))
    check(all(status == 200 for status in detour_statuses),
          "every request for alternatives answered: %s" % sorted(set(detour_statuses)))
    busy = [p for p, got in zip(paths, together) if got[0] == 503]
    check(not busy, "%d of %d plain requests refused as busy beside alternatives, e.g. %s" %
          (len(busy), len(paths), busy[:1]))
    differ = [p for p, got, want in zip(paths, together, alone) if got != want and got[0] != 503]
    check(not differ, "plain requests beside alternatives answer as alone: %s" % differ[:1])
    status, _ = server.stop()
    check(status == 0, "the server stops cleanly (%s)" % status)
    finish()


main()
