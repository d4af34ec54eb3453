"""Points and GeoJSON: @X,Y snaps to the nearest node (brute force here, by
great-circle metres for longitude/latitude, planar otherwise, or as --metric
says), and the snap is reported; route and via as GeoJSON: a FeatureCollection
of a LineString (longitude first) and Points, checked for shape and order."""
import os
import random
import shutil

from coords_support import *
from support import *


def town(tmp, name, lonlat):
    text, coords = jittered_town(10, 7 if lonlat else 8, lonlat)
    src = write(os.path.join(tmp, name + ".csv"), text)
    topo = os.path.join(tmp, name + ".topo")
    run_json("convert", src, topo)
    write_coords(os.path.join(tmp, name + ".coords"), 1 if lonlat else 0, coords)
    _, _, records = read_topo(topo)
    return topo, coords, records


def check_snapping(topo, coords, lonlat, label):
    rnd = random.Random(21)
    xs, ys = [p[0] for p in coords.values()], [p[1] for p in coords.values()]
    points = [(rnd.uniform(min(xs), max(xs)), rnd.uniform(min(ys), max(ys))) for _ in range(12)]
    lines = "".join("@%r,%r @%r,%r\n" % (p + q) for p, q in zip(points[::2], points[1::2]))
    status, out, _ = run("route", topo, "--pairs", write(topo + ".pairs", lines), "--json")
    answers = [json.loads(line) for line in out.splitlines()]
    check(len(answers) == 6, "%s: one answer per pair of points" % label)
    for o, p, q in zip(answers, points[::2], points[1::2]):
        if "error" in o:
            check(o["status"] == 4, "%s: only unreachable pairs fail: %s" % (label, o))
            continue
        for end, point in (("from", p), ("to", q)):
            d, node = nearest(coords, point, lonlat)
            s = o["snapped"][end]
            check(s["node"] == node and o[end] == node, "%s: %r snaps to node %d, got %d" % (label, point, node, s["node"]))
            check(abs(s["distance"] - d) <= 1e-6 * max(1.0, d), "%s: snap distance %r vs %r" % (label, s["distance"], d))
            check(s["metric"] == ("great-circle metres" if lonlat else "planar") and s["point"] == list(point),
                  "%s: the metric and the point are reported" % label)
    status, out, _ = run("route", topo, "@%r,%r" % points[0], "@%r,%r" % points[1])
    check(status in (0, 4) and "-> node %d" % nearest(coords, points[0], lonlat)[1] in out,
          "%s: text names the snapped node: %r" % (label, out))
    if lonlat:
        # The planar distance of degrees, when asked for.
        o = run_json("route", topo, "@%r,%r" % points[2], "1", "--metric", "planar")
        d, node = nearest(coords, points[2], False)
        check(o["snapped"]["from"]["node"] == node and o["snapped"]["from"]["metric"] == "planar" and
              abs(o["snapped"]["from"]["distance"] - d) < 1e-9, "--metric planar: %s" % o["snapped"])


def check_geojson(topo, coords, records, label):
    nodes = sorted(coords)
    a, b = nodes[0], nodes[-1]
    g = run_json("route", topo, a, b, "--format", "geojson")
    route = run_json("route", topo, a, b)
    check(g["type"] == "FeatureCollection" and len(g["features"]) == 1, "%s: one route feature" % label)
    f = g["features"][0]
    check(f["type"] == "Feature" and f["geometry"]["type"] == "LineString", "%s: a LineString" % label)
    check(f["geometry"]["coordinates"] == [list(coords[n]) for n in route["nodes"]],
          "%s: positions are [x, y] (longitude first) of the route's nodes, in order" % label)
    check(f["properties"]["length"] == dijkstra(records, a)[b] and f["properties"]["links"] == route["links"] and
          f["properties"]["link_ids"] == route["link_ids"], "%s: length and links" % label)
    if label == "lonlat":
        check(all(-180 <= x <= 180 and -90 <= y <= 90 and x < y for x, y in f["geometry"]["coordinates"]),
              "lonlat: longitude (12.5) before latitude (41.9)")
    v = run_json("via", topo, a, b, "--format", "geojson", "--top", 4)
    via = run_json("via", topo, a, b, "--top", 4)
    points = [x for x in v["features"] if x["geometry"]["type"] == "Point"]
    lines = [x for x in v["features"] if x["geometry"]["type"] == "LineString"]
    shortest = [x for x in lines if x["properties"]["role"] == "shortest"]
    alternatives = [x for x in lines if x["properties"]["role"] == "alternative"]
    check(len(shortest) == 1 and len(points) == len(via["entries"]) > 0, "%s: via: route and its via points" % label)
    check(len(alternatives) == len(points) and
          [x["properties"]["node"] for x in alternatives] == [x["properties"]["node"] for x in points] and
          all(x["geometry"]["coordinates"][0] == list(coords[x["properties"]["leaves"]]) and
              x["geometry"]["coordinates"][-1] == list(coords[x["properties"]["rejoins"]]) for x in alternatives),
          "%s: via: each alternative's line, from where it leaves the route to where it rejoins" % label)
    for p, e in zip(points, via["entries"]):
        check(p["geometry"]["coordinates"] == list(coords[e["node"]]) and
              (p["properties"]["node"], p["properties"]["total"], p["properties"]["detour"]) ==
              (e["node"], e["total"], e["detour"]), "%s: via point %d" % (label, e["node"]))
    status, out, _ = run("route", topo, a, b, "--format", "geojson", "--pairs", topo + ".pairs")
    check(status == 2, "%s: geojson is for single queries" % label)


def check_without_coords(tmp):
    topo = write_topo(os.path.join(tmp, "bare.topo"), [(1, 1, 2, 1.0, 0)])
    status, out, err = run("route", topo, "@1,2", 2, "--json")
    check(status == 2 and "coordinates" in json.loads(out)["error"], "points need a sidecar: %r" % err)


tmp = workdir()
for lonlat, label in ((True, "lonlat"), (False, "planar")):
    topo, coords, records = town(tmp, label, lonlat)
    check_snapping(topo, coords, lonlat, label)
    check_geojson(topo, coords, records, label)
check_without_coords(tmp)
shutil.rmtree(tmp)
finish()
