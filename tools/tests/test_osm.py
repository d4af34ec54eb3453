"""viapath convert on OpenStreetMap extracts: the profiles' rules on tiny
hand-made files, routes on Andorra and Monaco against a Dijkstra over the ways
as pyosmium reads them, the sidecars and their fingerprints, bad input."""
import math
import os
import random
import shutil
import struct

import osm_support as osm
from support import SKIP, check, finish, read_topo, run, run_json, workdir, write

if osm.import_osmium() is None:
    print("pyosmium (python3-pyosmium) is missing: skipped")
    raise SystemExit(SKIP)

DATA = os.path.join(os.environ.get("VIAPATH_DATA", os.path.join(os.path.dirname(__file__),
                                                                 "../../tests/data")), "osm")
WORK = workdir()


def fixture(name):
    return os.path.join(DATA, name)


def convert(source, profile="car", weight="length", name=None):
    """Converts; returns (report, topo path, {osm node: node id}, link ways, records).
    A file is converted once per profile, weight and name: the cases that ask
    again share that result (none of them changes the files)."""
    key = (source, profile, weight, name)
    if key not in _converted:
        out = os.path.join(WORK, (name or os.path.basename(source).split(".")[0]) +
                           "_%s_%s.topo" % (profile, weight))
        report = run_json("convert", source, out, "--profile", profile, "--weight", weight)
        nodes, ways, _ = osm.read_osmids(out[:-5] + ".osmids")
        ids = {osm_id: k + 1 for k, osm_id in enumerate(nodes)}
        _converted[key] = report, out, ids, ways, read_topo(out)[2]
    return _converted[key]


_converted = {}


def route_length(topo, a, b):
    """The route's length, or None when the tool says B is unreachable (exit 4)."""
    status, out, err = run("route", topo, a, b, "--json")
    if status == 4:
        return None
    check(status == 0, "route %s %s %s: %s" % (topo, a, b, err))
    import json
    return json.loads(out)["length"] if status == 0 else math.nan


def close(x, y, rel=1e-5):
    return x is not None and y is not None and abs(x - y) <= rel * max(1.0, abs(y))


def line_nodes(*ids):
    """Locations of the equator fixtures' nodes (id k at longitude k / 1000)."""
    return [(k * 0.001, 0.0) for k in ids]


def hav_along(points):
    return sum(osm.haversine(p, q) for p, q in zip(points, points[1:]))


def test_kept_ways():
    # Hand-worked: which ways of access.osm each profile keeps.
    kept = {
        "car": {40, 45, 46, 54, 55},
        "bike": {40, 43, 46, 53},
        "foot": {40, 43, 44, 45, 47, 52},
    }
    for profile, ways in kept.items():
        report, _, _, link_ways, _ = convert(fixture("access.osm"), profile)
        check(set(link_ways) == ways, "%s keeps %s, not %s" % (profile, sorted(set(link_ways)),
                                                                 sorted(ways)))
        left = report["ways_left_out"]
        check(left["area"] == (1 if profile == "foot" else 0), "%s area %s" % (profile, left))
        check(left["ferry"] == 1 and left["construction"] == 1 and left["not_highway"] == 1,
              "%s ferry, construction, building: %s" % (profile, left))
        check(report["ways_kept"] == len(ways), "%s ways_kept %s" % (profile, report))


def test_one_way_rules():
    # (profile, from, to, reachable) on oneway.osm; nodes 1..8 on a line.
    cases = [
        ("car", 1, 2, True), ("car", 2, 1, False),     # oneway=yes
        ("car", 3, 2, True), ("car", 2, 3, False),     # oneway=-1
        ("car", 3, 4, True), ("car", 4, 3, False),     # oneway=true
        ("car", 4, 5, True), ("car", 5, 4, False),     # motorway: one-way by itself
        ("car", 5, 6, True), ("car", 6, 5, True),      # motorway with oneway=no
        ("foot", 2, 1, True), ("foot", 3, 2, True),    # one-way streets are walked both ways
        ("bike", 2, 1, False), ("bike", 8, 7, True),   # oneway:bicycle=no on the cycleway
        ("bike", 7, 8, True),
    ]
    converted = {}
    for profile, a, b, reachable in cases:
        if profile not in converted:
            converted[profile] = convert(fixture("oneway.osm"), profile)
        report, topo, ids, link_ways, _ = converted[profile]
        check((15 in link_ways) == (profile == "foot"), "%s and the reversible way 15" % profile)
        if a not in ids or b not in ids:
            check(not reachable, "%s: node %d or %d missing" % (profile, a, b))
            continue
        length = route_length(topo, ids[a], ids[b])
        want = hav_along(line_nodes(a, b)) if reachable else None
        check(close(length, want) if reachable else length is None,
              "%s %d -> %d: %s, expected %s" % (profile, a, b, length, want))
    check(converted["car"][0]["ways_left_out"]["reversible"] == 1, "reversible counted")
    # The oneway=-1 way is stored against its nodes: direction -1 from 2 to 3.
    _, _, ids, link_ways, records = converted["car"]
    rec = records[link_ways.index(11)]
    check((rec[1], rec[2], rec[4]) == (ids[2], ids[3], -1), "oneway=-1 record %s" % (rec,))


def test_roundabout():
    at = {1: (0.001, 0), 2: (0.002, 0), 3: (0.003, 0.001), 4: (0.004, 0), 11: (0.003, 0.003),
          12: (0.002, 0.003)}
    short = osm.haversine(at[2], at[3])
    long = hav_along([at[3], at[11], at[12], at[2]])
    for profile, a, b, want in [("car", 2, 3, short), ("car", 3, 2, long),
                                ("foot", 3, 2, short), ("car", 1, 4,
                                                        osm.haversine(at[1], at[2]) + short +
                                                        osm.haversine(at[3], at[4]))]:
        _, topo, ids, _, _ = convert(fixture("roundabout.osm"), profile)
        length = route_length(topo, ids[a], ids[b])
        check(close(length, want), "roundabout %s %d -> %d: %s, expected %s" %
              (profile, a, b, length, want))


def test_clipped():
    report, topo, ids, link_ways, _ = convert(fixture("clipped.osm"))
    check(report["clipped_ways"] == 3 and report["missing_node_refs"] == 4,
          "clipped counts %s" % report)
    check(report["ways_clipped_away"] == 1, "way 31 has no node present: %s" % report)
    check(sorted(link_ways) == [30, 30, 32], "links of the parts present: %s" % link_ways)
    check(6 not in ids, "node 6 is alone after the cut")
    check(route_length(topo, ids[2], ids[3]) is None, "the cut at node 99 is not bridged")
    check(close(route_length(topo, ids[3], ids[5]), hav_along(line_nodes(3, 4, 5))),
          "3 -> 5 across ways 30 and 32")
    status, out, _ = run("convert", fixture("clipped.osm"), os.path.join(WORK, "c.topo"))
    check(status == 0 and "first: way 30, node 99" in out, "the report names the way: " + out)


def test_maxspeed():
    # Seconds per way on maxspeed.osm: km/h from the tag, or the highway's default.
    speeds = {60: 50, 61: 30 * 1.609344, 62: 130, 63: 6, 64: 40, 65: 80, 66: 20}
    _, _, ids, link_ways, records = convert(fixture("maxspeed.osm"), "car", "time")
    check(sorted(link_ways) == sorted(speeds), "maxspeed ways %s" % link_ways)
    for (link_id, a, b, seconds, _), way in zip(records, link_ways):
        metres = osm.haversine((a_lon(ids, a), 0), (a_lon(ids, b), 0))
        want = metres / (speeds[way] / 3.6)
        check(abs(seconds - want) < 1e-9 * want, "way %d: %s s, expected %s" % (way, seconds, want))


def a_lon(ids, node):
    osm_id = next(k for k, v in ids.items() if v == node)
    return osm_id * 0.001


def test_real_extracts():
    rng = random.Random(22)
    for name in ("andorra.osm.pbf", "monaco.osm.gz"):
        extract = osm.Extract(fixture(name))
        for profile in ("car", "bike", "foot"):
            _, topo, ids, link_ways, records = convert(fixture(name), profile)
            osm_of = {v: k for k, v in ids.items()}
            check_links(extract, topo, osm_of, link_ways, records, name, profile)
            graph = extract.graph(profile)
            backward = osm.reversed_graph(graph)
            junctions = sorted(ids)
            pairs = [(rng.choice(junctions), rng.choice(junctions)) for _ in range(12)]
            pairs_file = write(os.path.join(WORK, "pairs.txt"),
                               "".join("%d %d\n" % (ids[a], ids[b]) for a, b in pairs))
            status, out, err = run("route", topo, "--pairs", pairs_file, "--json")
            import json
            answers = [json.loads(line) for line in out.splitlines()]
            check(len(answers) == len(pairs), "%s %s: %s" % (name, profile, err))
            for (a, b), answer in zip(pairs, answers):
                dist = osm.shortest(graph, backward, a, b)
                got = answer.get("length")
                if dist is None:
                    check(got is None, "%s %s %d -> %d: %s, pyosmium finds none" %
                          (name, profile, a, b, got))
                    continue
                check(close(got, dist), "%s %s OSM %d -> %d: %s m, pyosmium's ways give %s" %
                      (name, profile, a, b, got, dist))
                if got is not None:
                    check_route(extract, answer, osm_of, link_ways, records, name)


def check_links(extract, topo, osm_of, link_ways, records, name, profile):
    """Each link runs along its way between its two junctions, as long as its shape."""
    shapes, fp = osm.read_shapes(topo[:-5] + ".shapes")
    want_fp = osm.fingerprint(topo)
    check(fp == want_fp and osm.coords_fingerprint(topo[:-5] + ".coords") == want_fp,
          "%s %s: sidecar fingerprints are not the topology's FNV-1a" % (name, profile))
    bad = 0
    for (link_id, a, b, length, _), way in zip(records, link_ways):
        refs = extract.way_nodes[way]
        run_ = along(refs, osm_of[a], osm_of[b], shapes[link_id], extract.nodes)
        points = [extract.nodes[r] for r in run_]
        if (not points or not close(extract.length_along(run_), length, 1e-9)
                or points != shapes[link_id]):
            bad += 1
    check(bad == 0, "%s %s: %d links differ from their ways" % (name, profile, bad))


def along(refs, a, b, shape, nodes):
    """The run of the way's nodes from a to b that the shape follows, or []."""
    kept = [r for k, r in enumerate(refs) if k == 0 or r != refs[k - 1]]
    for i in (i for i, r in enumerate(kept) if r == a):
        run_ = kept[i:i + len(shape)]
        if run_ and run_[-1] == b and [nodes[r] for r in run_] == shape:
            return run_
    return []


def check_route(extract, answer, osm_of, link_ways, records, name):
    """The returned route's length is the haversine sum along its OSM nodes: each link
    follows its way between the two nodes (of the runs there, the one nearest its
    length, since a closed way joins two nodes by two runs)."""
    total = 0.0
    nodes = answer["nodes"]
    for k, link in enumerate(answer["link_ids"]):
        refs = extract.way_nodes[link_ways[link - 1]]
        a, b = osm_of[nodes[k]], osm_of[nodes[k + 1]]
        closed = refs[0] == refs[-1]
        runs = []
        for i in (i for i, r in enumerate(refs) if r in (a, b)):
            for j in (j for j, r in enumerate(refs) if r in (a, b) and {refs[i], r} == {a, b}):
                lo, hi = min(i, j), max(i, j)
                runs.append(refs[lo:hi + 1])
                if closed:
                    runs.append(refs[hi:] + refs[1:lo + 1])
        lengths = [extract.length_along(run_) for run_ in runs]
        total += min(lengths, key=lambda m: abs(m - records[link - 1][3]))
    check(close(answer["length"], total), "%s route %s: %s, haversine along its nodes %s" %
          (name, nodes[:3], answer["length"], total))


def test_geojson_along_shapes():
    # A LineString needs two positions, with shapes as without: a route that
    # stays at its node, and one that runs from A to B along the roads.
    _, topo, _, _, records = convert(fixture("oneway.osm"), "foot")
    a, b = records[0][1], records[0][2]
    for end in (a, b):
        g = run_json("route", topo, a, end, "--format", "geojson")
        line = g["features"][0]["geometry"]["coordinates"]
        check(len(line) >= 2 and (end != a or line[0] == line[-1]),
              "route %d -> %d as GeoJSON: %r" % (a, end, line))


def test_info():
    # Hand-worked strongly connected components: (file, profile, components, largest).
    cases = [("roundabout.osm", "car", 1, 4), ("oneway.osm", "car", 5, 2),
             ("oneway.osm", "foot", 2, 4), ("clipped.osm", "car", 2, 3)]
    for name, profile, components, largest in cases:
        j = run_json("info", fixture(name), "--profile", profile)
        check((j["components"], j["largest_component"]) == (components, largest),
              "info %s %s: %s" % (name, profile, j))
    status, out, _ = run("info", fixture("access.osm"), "--profile", "foot")
    check(status == 0 and "1 area" in out and "6 ways kept" in out, "info text: " + out)


def test_sidecars_refused():
    _, a, _, _, _ = convert(fixture("oneway.osm"), name="a")
    _, b, _, _, _ = convert(fixture("roundabout.osm"), name="b")
    shutil.copy(b[:-5] + ".coords", a[:-5] + ".coords")  # a foreign sidecar
    status, _, err = run("route", a, "@0.001,0", "@0.002,0")
    check(status == 1 and "belongs to another network" in err, "foreign .coords: " + err)
    # A stale one: the topology converted again without coordinates.
    net = os.path.join(WORK, "net.topo")
    write(os.path.join(WORK, "pos.csv"), "link_id,x_a,y_a,x_b,y_b,length,direction\n"
          "1,0,0,1,0,1,0\n2,1,0,2,0,1,0\n")
    write(os.path.join(WORK, "ids.csv"), "link_id,node_a,node_b,length,direction\n1,1,2,5,0\n"
          "2,2,3,5,0\n")
    run("convert", os.path.join(WORK, "pos.csv"), net)
    status, out, err = run("route", net, "@0,0", "@2,0")
    check(status == 0, "fresh .coords accepted: " + err)
    run("convert", os.path.join(WORK, "ids.csv"), net)
    status, _, err = run("route", net, "@0,0", "@2,0")
    check(status == 1 and "stale or foreign" in err, "stale .coords: " + err)
    # A version-1 file (no fingerprint) is read, with a warning.
    run("convert", os.path.join(WORK, "pos.csv"), net)
    coords = os.path.join(WORK, "net.coords")
    with open(coords, "rb") as f:
        data = f.read()
    write(coords, data[:8] + struct.pack("<I", 1) + data[12:24] + data[32:])
    status, out, err = run("route", net, "@0,0", "@2,0")
    check(status == 0 and "no fingerprint" in err, "version-1 .coords: %d %s" % (status, err))


def test_bad_input():
    pbf = open(fixture("andorra.osm.pbf"), "rb").read()
    out = os.path.join(WORK, "bad.topo")
    cases = [
        ("cut.osm.pbf", pbf[: len(pbf) // 2], "cannot read"),
        ("flipped.osm.pbf", pbf[:4000] + bytes(b ^ 0x5A for b in pbf[4000:4400]) + pbf[4400:],
         "cannot read"),
        ("none.osm", '<?xml version="1.0"?><osm version="0.6"><node id="1" lat="0" lon="0"/>'
         '<node id="2" lat="0" lon="1"/><way id="7"><nd ref="1"/><nd ref="2"/>'
         '<tag k="building" v="yes"/></way></osm>', "no road for the car profile"),
        ("late.osm", '<?xml version="1.0"?><osm version="0.6"><node id="1" lat="0" lon="0"/>'
         '<way id="7"><nd ref="1"/><nd ref="2"/><tag k="highway" v="road"/></way>'
         '<node id="2" lat="0" lon="1"/></osm>', "node 2 comes after the ways"),
        ("broken.osm", '<?xml version="1.0"?><osm version="0.6"><node id="1" lat="0"',
         "cannot read"),
    ]
    for name, body, message in cases:
        path = write(os.path.join(WORK, name), body)
        status, _, err = run("convert", path, out)
        check(status == 1 and message in err and not os.path.exists(out),
              "%s: %d %s" % (name, status, err))
    for args, message in [(["--profile", "horse"], "--profile is car, bike or foot"),
                          (["--weight", "fuel"], "--weight is length")]:
        status, _, err = run("convert", fixture("oneway.osm"), out, *args)
        check(status == 2 and message in err, "%s: %s" % (args, err))
    status, _, err = run("convert", os.path.join(WORK, "ids.csv"), out, "--profile", "car")
    check(status == 2 and "OpenStreetMap" in err, "--profile on a CSV: " + err)


test_kept_ways()
test_one_way_rules()
test_roundabout()
test_clipped()
test_maxspeed()
test_geojson_along_shapes()
test_info()
test_sidecars_refused()
test_bad_input()
test_real_extracts()
finish()
