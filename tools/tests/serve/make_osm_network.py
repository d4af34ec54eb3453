"""Writes a road network from an OpenStreetMap extract for the server's tests
and load test: NAME.gr (DIMACS arcs between junctions, lengths in metres along
the way's nodes, rounded to centimetres) and NAME.co (the junctions' longitude
and latitude in millionths of a degree).

    /usr/bin/python3 make_osm_network.py EXTRACT.osm.gz OUTDIR NAME

Roads are the highway values cars use; oneway=yes/-1 and roundabouts are one
way. The largest strongly connected part is not singled out: the server must
cope with unreachable nodes, so the network is kept as it is."""
import math
import sys

import osmium

ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified",
         "residential", "living_street", "service", "motorway_link", "trunk_link",
         "primary_link", "secondary_link", "tertiary_link"}
RADIUS = 6371008.8


def metres(a, b):
    la1, la2 = math.radians(a[1]), math.radians(b[1])
    dl, dp = math.radians(b[0] - a[0]), la2 - la1
    h = math.sin(dp / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin(dl / 2) ** 2
    return 2 * RADIUS * math.asin(math.sqrt(h))


class Ways(osmium.SimpleHandler):
    def __init__(self):
        super().__init__()
        self.ways = []

    def way(self, w):
        if w.tags.get("highway") not in ROADS:
            return
        try:
            pts = [(n.ref, (n.lon, n.lat)) for n in w.nodes]
        except osmium.InvalidLocationError:
            return
        oneway = w.tags.get("oneway")
        direction = 0
        if oneway in ("yes", "1", "true") or w.tags.get("junction") == "roundabout":
            direction = 1
        elif oneway == "-1":
            direction = -1
        self.ways.append((pts, direction))


def main():
    h = Ways()
    h.apply_file(sys.argv[1], locations=True)
    uses = {}
    for pts, _ in h.ways:
        for i, (ref, _) in enumerate(pts):
            uses[ref] = uses.get(ref, 0) + (2 if i in (0, len(pts) - 1) else 1)
    ids, where, arcs = {}, {}, []

    def node(ref, loc):
        if ref not in ids:
            ids[ref] = len(ids) + 1
            where[ids[ref]] = loc
        return ids[ref]

    for pts, direction in h.ways:
        start, length = 0, 0.0
        for i in range(1, len(pts)):
            length += metres(pts[i - 1][1], pts[i][1])
            if i < len(pts) - 1 and uses[pts[i][0]] < 2:
                continue
            a = node(*pts[start])
            b = node(*pts[i])
            w = round(length, 2)
            if a != b:
                if direction >= 0:
                    arcs.append((a, b, w))
                if direction <= 0:
                    arcs.append((b, a, w))
            start, length = i, 0.0
    out, name = sys.argv[2], sys.argv[3]
    with open("%s/%s.gr" % (out, name), "w") as f:
        f.write("c roads from OpenStreetMap (ODbL): (c) OpenStreetMap contributors\n")
        f.write("p sp %d %d\n" % (len(ids), len(arcs)))
        for a, b, w in arcs:
            f.write("a %d %d %s\n" % (a, b, ("%.2f" % w).rstrip("0").rstrip(".")))
    with open("%s/%s.co" % (out, name), "w") as f:
        f.write("c junctions from OpenStreetMap (ODbL): (c) OpenStreetMap contributors\n")
        f.write("p aux sp co %d\n" % len(ids))
        for n in sorted(where):
            lon, lat = where[n]
            f.write("v %d %d %d\n" % (n, round(lon * 1e6), round(lat * 1e6)))


main()
