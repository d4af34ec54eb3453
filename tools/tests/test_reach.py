"""viapath reach, and the roads' shapes in GeoJSON and pictures: distances
against a float32 Dijkstra of the test's own, lines against the haversine
length of the links they draw."""
import json
import os
import shutil

import osm_support as osm
from coords_support import read_coords
from support import check, dijkstra, f32, finish, read_topo, run, run_json, workdir, write

DATA = os.path.join(os.environ.get("VIAPATH_DATA", os.path.join(os.path.dirname(__file__),
                                                                 "../../tests/data")), "osm")
WORK = workdir()


def reach_csv(topo, a, d):
    status, out, err = run("reach", topo, a, "--within", d)
    check(status == 0, "reach %s %s %s: %s" % (topo, a, d, err))
    rows = [line.split(",") for line in out.splitlines()[1:]]
    return {int(r[0]): (f32(float(r[1])), int(r[2]), int(r[3])) for r in rows}


def test_small_network():
    # 1 -> 2 -> 3 one-way, 3 - 4 both ways; hand-worked distances 0, 2, 5, 6.
    net = os.path.join(WORK, "small.topo")
    write(os.path.join(WORK, "small.csv"), "link_id,node_a,node_b,length,direction\n"
          "7,1,2,2,1\n8,2,3,3,1\n9,3,4,1,0\n10,1,4,100,-1\n")
    run("convert", os.path.join(WORK, "small.csv"), net)
    for limit, want in [(0, {1: 0}), (4.9, {1: 0, 2: 2}), (5, {1: 0, 2: 2, 3: 5}),
                        (1000, {1: 0, 2: 2, 3: 5, 4: 6})]:
        got = reach_csv(net, 1, limit)
        check({n: v[0] for n, v in got.items()} == want, "within %s: %s" % (limit, got))
    check(reach_csv(net, 4, 1000)[1] == (100.0, 4, 10), "4 -> 1 against link 10's direction")
    check(reach_csv(net, 2, 10).keys() == {2, 3, 4}, "one-way 1 -> 2 is not travelled back")
    for args, status in [(["1"], 2), (["1", "--within", "-1"], 2), (["99", "--within", "1"], 3),
                         (["1", "--within", "1", "--format", "xml"], 2)]:
        got, _, err = run("reach", net, *args)
        check(got == status, "reach %s: %d %s" % (args, got, err))
    j = run_json("reach", net, "1", "--within", "5")
    check(j["nodes"] == 3 and [r["node"] for r in j["reached"]] == [1, 2, 3], "json %s" % j)


def test_real_network():
    topo = os.path.join(WORK, "andorra.topo")
    run("convert", os.path.join(DATA, "andorra.osm.pbf"), topo)
    records = read_topo(topo)[2]
    for source, limit in [(1, 500.0), (700, 2500.0), (1500, 10000.0)]:
        want = {n: d for n, d in dijkstra(records, source).items() if d <= limit}
        got = reach_csv(topo, source, limit)
        check({n: v[0] for n, v in got.items()} == want,
              "andorra reach %d within %s: %d nodes, Dijkstra %d" %
              (source, limit, len(got), len(want)))
    # GeoJSON: a point for the source, each other node the road from its predecessor.
    _, coords = read_coords(topo[:-5] + ".coords")
    status, out, err = run("reach", topo, 700, "--within", 1500, "--format", "geojson")
    features = json.loads(out)["features"]
    lengths = {r[0]: r[3] for r in records}
    bad = 0
    for f in features:
        p, g = f["properties"], f["geometry"]
        if g["type"] == "Point":
            check(p["node"] == 700 and p["distance"] == 0, "source point %s" % p)
            continue
        line = [tuple(c) for c in g["coordinates"]]
        ends = line[0] == coords[p["from"]] and line[-1] == coords[p["node"]]
        if not ends or not osm_close(hav(line), lengths[p["link"]]):
            bad += 1
    check(len(features) == len(reach_csv(topo, 700, 1500)) and bad == 0,
          "reach geojson: %d features, %d lines off their roads" % (len(features), bad))


def hav(line):
    return sum(osm.haversine(a, b) for a, b in zip(line, line[1:]))


def osm_close(x, y):
    return abs(x - y) <= 1e-6 * max(1.0, y)


def test_shapes_in_geojson_and_draw():
    topo = os.path.join(WORK, "monaco.topo")
    run("convert", os.path.join(DATA, "monaco.osm.gz"), topo)
    _, coords = read_coords(topo[:-5] + ".coords")
    route = run_json("route", topo, 1, 400)
    status, out, err = run("route", topo, 1, 400, "--format", "geojson")
    line = [tuple(c) for c in json.loads(out)["features"][0]["geometry"]["coordinates"]]
    check(abs(hav(line) - route["length"]) <= 1e-5 * route["length"],
          "route line %s m, route %s m: the line follows the roads" % (hav(line),
                                                                      route["length"]))
    status, out, err = run("via", topo, 1, 400, "--top", 3, "--format", "geojson")
    features = json.loads(out)["features"]
    alternatives = [f for f in features if f["properties"]["role"] == "alternative"]
    check(len(alternatives) == 3, "three alternatives' lines: %s" % err)
    for f in alternatives:
        p, c = f["properties"], f["geometry"]["coordinates"]
        check(tuple(c[0]) == coords[p["leaves"]] and tuple(c[-1]) == coords[p["rejoins"]],
              "alternative %d runs from where it leaves to where it rejoins" % p["node"])
    svg = os.path.join(WORK, "m.svg")
    status, out, err = run("draw", topo, 1, 400, "-o", svg)
    text = open(svg, encoding="utf-8").read()
    check(status == 0 and "\u00a9 OpenStreetMap contributors" in text, "draw: %s" % err)
    check(text.count("<polyline") > text.count("<line"), "roads drawn as their shapes")
    # A shapes sidecar of another network is refused.
    other = os.path.join(WORK, "andorra.topo")
    shutil.copy(other[:-5] + ".shapes", topo[:-5] + ".shapes")
    for args in (["draw", topo, 1, 400, "-o", svg], ["route", topo, 1, 400, "--format", "geojson"],
                 ["reach", topo, 1, "--within", 100, "--format", "geojson"]):
        status, _, err = run(*args)
        check(status == 1 and "belongs to another network" in err, "%s: %s" % (args[0], err))


test_small_network()
test_real_network()
test_shapes_in_geojson_and_draw()
finish()
