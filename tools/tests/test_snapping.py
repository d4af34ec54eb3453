"""Snapping @X,Y to the nearest node, for both kinds of coordinates, against
a brute-force search here over the sidecar's own coordinates: nodes scattered
over a plane (negative and large values) and over the whole globe (the
antimeridian and the poles included), query points inside and outside their
spread; through route (node and distance) and matrix (a source per point)."""
import math
import os
import random
import re
import shutil

from coords_support import *
from support import *


def scattered(kind, rnd, count):
    if kind == "planar":
        return {i + 1: (rnd.uniform(-5e5, 5e5), rnd.uniform(-1e3, 1e3) * rnd.choice((1, 300))) for i in range(count)}
    coords = {i + 1: (rnd.uniform(-180, 180), math.degrees(math.asin(rnd.uniform(-1, 1)))) for i in range(count)}
    # Nodes on both sides of the antimeridian and near a pole.
    coords.update({count + 1: (179.9, 10.0), count + 2: (-179.95, 10.05), count + 3: (40.0, 89.9)})
    return coords


def queries(kind, rnd, count):
    if kind == "planar":
        points = [(rnd.uniform(-8e5, 8e5), rnd.uniform(-5e5, 5e5)) for _ in range(count)]
        return points + [(0.0, 0.0), (1e7, -1e7)]
    points = [(rnd.uniform(-180, 180), rnd.uniform(-90, 90)) for _ in range(count)]
    return points + [(-179.99, 10.0), (179.99, 10.04), (-140.0, 89.95), (0.0, -90.0), (180.0, 0.0)]


def acceptable(coords, point, lonlat):
    """The nodes a correct search may answer: the nearest, and any within a
    rounding's reach of it (a near tie), with the nearest distance."""
    ranked = sorted((distance(xy, point, lonlat), i) for i, xy in coords.items())
    best = ranked[0][0]
    return best, {i for d, i in ranked if d - best <= 1e-9 * max(1.0, best)}


def check_kind(tmp, kind):
    rnd = random.Random(77 if kind == "planar" else 78)
    lonlat = kind == "lonlat"
    coords = scattered(kind, rnd, 300)
    ids = sorted(coords)
    # A two-way chain through every node: each is in the network and reached.
    records = [(k, a, b, 1.0, 0) for k, (a, b) in enumerate(zip(ids, ids[1:]), 1)]
    topo = write_topo(os.path.join(tmp, kind + ".topo"), records)
    write_coords(os.path.join(tmp, kind + ".coords"), 1 if lonlat else 0, coords)
    points = queries(kind, rnd, 200)
    accepted = [acceptable(coords, p, lonlat) for p in points]  # route and matrix ask the same

    pairs = write(os.path.join(tmp, kind + ".pairs"), "".join("@%r,%r %d\n" % (p + (ids[0],)) for p in points))
    # Far points too: no snapping limit here.
    status, out, err = run("route", topo, "--pairs", pairs, "--json", "--max-snap", "0")
    answers = [json.loads(line) for line in out.splitlines()]
    check(status == 0 and len(answers) == len(points), "%s: every point routed: %d %r" % (kind, status, err))
    for o, p, (best, nodes) in zip(answers, points, accepted):
        s = o["snapped"]["from"]
        check(s["node"] in nodes and o["from"] == s["node"], "%s: %r snaps to %s, got %d" % (kind, p, nodes, s["node"]))
        check(abs(s["distance"] - best) <= 1e-6 * max(1.0, best), "%s: %r at %r, got %r" % (kind, p, best, s["distance"]))

    sources = write(os.path.join(tmp, kind + ".points"), "".join("%r,%r\n" % p for p in points))
    targets = write(os.path.join(tmp, kind + ".targets"), "%d\n" % ids[-1])
    status, out, err = run("matrix", topo, "--sources", sources, "--targets", targets,
                           "--max-snap", "0")
    rows = out.splitlines()[1:]
    check(status == 0 and len(rows) == len(points), "%s: matrix of points: %d %r" % (kind, status, err))
    for row, p, (_, nodes) in zip(rows, points, accepted):
        check(int(row.split(",")[0]) in nodes, "%s: matrix source %r -> %s" % (kind, p, row))


def check_point_text(tmp):
    """A point is echoed as it was typed, plain figures for plain numbers."""
    topo = write_topo(os.path.join(tmp, "two.topo"), [(1, 1, 2, 1.0, 0)])
    write_coords(os.path.join(tmp, "two.coords"), 0, {1: (60.0, 2400.0), 2: (-0.25, 1e20)})
    for typed, shown in [("60,2400", "@60,2400 -> node 1"), ("-120,3000.5", "@-120,3000.5 -> node 1"),
                         ("0.00012,123456789012", "@0.00012,123456789012 -> node"), ("1,2e20", "@1,2e+20 -> node 2")]:
        status, out, err = run("route", topo, "@" + typed, 2)
        check(status == 0 and out.startswith("A " + shown), "point %s shown as %r: %r %r" % (typed, shown, out, err))


def check_limit(tmp):
    """--max-snap and its defaults: 1000 m for longitude/latitude, none for
    planar; a point beyond the limit is refused naming it and its distance."""
    for kind, coords in [(0, {1: (0.0, 0.0), 2: (10.0, 0.0)}), (1, {1: (0.0, 0.0), 2: (0.1, 0.0)})]:
        topo = write_topo(os.path.join(tmp, "lim%d.topo" % kind), [(1, 1, 2, 1.0, 0)])
        write_coords(os.path.join(tmp, "lim%d.coords" % kind), kind, coords)
        lonlat = kind == 1
        # (point, options, snapped?)
        cases = [((0.005, 0.0), [], True),       # 556 m or 0.005 units
                 ((0.0, 0.02), [], not lonlat),  # 2224 m: beyond the lon/lat default
                 ((0.0, 0.02), ["--max-snap", "3000"], True),
                 ((0.0, 0.02), ["--max-snap", "0"], True),
                 ((0.005, 0.0), ["--max-snap", "0.001"], False),
                 ((1e9, 1e9), [], not lonlat)]
        if lonlat:
            cases[-1] = ((100.0, 80.0), [], False)
        for (x, y), options, snapped in cases:
            point = "@%r,%r" % (x, y)
            d = distance((x, y), coords[1], lonlat)
            for command in (["route", topo, point, "2", "--json"], ["reach", topo, point, "--within", "5"]):
                status, out, err = run(*(command + options))
                what = "kind %d %s %s %s: %d %r" % (kind, command[0], point, options, status, err)
                if snapped:
                    check(status == 0, what)
                    if command[0] == "route":
                        got = json.loads(out)["snapped"]["from"]["distance"]
                        check(abs(got - d) <= 1e-6 * max(1.0, d), "%s: distance %r" % (what, got))
                else:
                    said = re.search(re.escape(point) + r" is ([0-9.e+]+) ", err)
                    check(status == 1 and said and "--max-snap" in err, what)
                    check(said and abs(float(said.group(1)) - d) <= 1e-3 * d, "%s: distance named" % what)
    status, out, err = run("route", topo, "@0,0", "2", "--max-snap", "-1")
    check(status == 2 and "--max-snap" in err, "negative --max-snap refused: %d %r" % (status, err))


tmp = workdir()
check_limit(tmp)
check_point_text(tmp)
for kind in ("planar", "lonlat"):
    check_kind(tmp, kind)
shutil.rmtree(tmp)
finish()
