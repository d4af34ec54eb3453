"""An independent reading of OpenStreetMap files for the tests of convert.

The ways are read with pyosmium (Debian: python3-pyosmium), not libosmium's
C++ reader the tool uses, and the profiles' rules are written down here again
from docs/formats.md. The graph joins every pair of consecutive OSM nodes of
a way, so junctions play no part in the distances it gives.
"""
import collections
import heapq
import math
import os
import struct
import sys

from coords_support import fingerprint  # noqa: F401 (the sidecars' rule)

RADIUS = 6371008.8  # metres, as the snapping

CAR = {"motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link",
       "secondary", "secondary_link", "tertiary", "tertiary_link", "unclassified",
       "residential", "living_street", "service", "road"}
COMMON = {"primary", "primary_link", "secondary", "secondary_link", "tertiary",
          "tertiary_link", "unclassified", "residential", "living_street", "service", "road",
          "track", "path"}
HIGHWAYS = {"car": CAR, "bike": COMMON | {"cycleway"},
            "foot": COMMON | {"footway", "pedestrian", "steps", "bridleway"}}
ACCESS_KEYS = {"car": ["motor_vehicle", "vehicle", "access"],
               "bike": ["bicycle", "vehicle", "access"], "foot": ["foot", "access"]}


def import_osmium():
    """pyosmium, from Debian's Python when the one running lacks it; None when absent."""
    try:
        import osmium
        return osmium
    except ImportError:
        debian = "/usr/bin/python3"
        if os.path.exists(debian) and os.path.realpath(sys.executable) != debian \
                and not os.environ.get("VIAPATH_REEXEC"):
            os.environ["VIAPATH_REEXEC"] = "1"
            os.execv(debian, [debian] + sys.argv)
        return None


def haversine(a, b):
    (lon1, lat1), (lon2, lat2) = a, b
    p1, p2 = math.radians(lat1), math.radians(lat2)
    s = math.sin((p2 - p1) / 2)
    t = math.sin(math.radians(lon2 - lon1) / 2)
    h = s * s + math.cos(p1) * math.cos(p2) * t * t
    return 2 * RADIUS * math.asin(math.sqrt(min(1.0, h)))


def direction(profile, tags):
    """1 along the way, -1 against it, 0 both ways, None: not travelled (reversible)."""
    if profile == "foot":
        return 0
    oneway = tags.get("oneway")
    if profile == "bike" and "oneway:bicycle" in tags:
        oneway = tags["oneway:bicycle"]
    if oneway == "reversible":
        return None
    if oneway in ("yes", "true", "1"):
        return 1
    if oneway == "-1":
        return -1
    if oneway in ("no", "false", "0"):
        return 0
    if tags.get("junction") in ("roundabout", "circular"):
        return 1
    if profile == "car" and tags.get("highway") in ("motorway", "motorway_link"):
        return 1
    return 0


def takes(profile, tags):
    highway = tags.get("highway")
    if tags.get("route") == "ferry" or highway not in HIGHWAYS[profile]:
        return False
    if tags.get("area") == "yes":
        return False
    for key in ACCESS_KEYS[profile]:
        if key in tags:
            return tags[key] not in ("no", "private")
    return True


class Extract:
    """Node locations and ways of a file, read once. The locations are those
    of the nodes the ways name, looked up by pyosmium as it reads the ways;
    a node the file lacks has none."""

    def __init__(self, path):
        osmium = import_osmium()
        self.nodes, self.ways = {}, []
        nodes, ways = self.nodes, self.ways

        class Reader(osmium.SimpleHandler):
            def way(self, w):
                refs = []
                for r in w.nodes:
                    location = r.location
                    if location.valid():
                        nodes[r.ref] = (location.lon, location.lat)
                    refs.append(r.ref)
                ways.append((w.id, {t.k: t.v for t in w.tags}, refs))

        Reader().apply_file(path, locations=True)
        self.way_nodes = {wid: refs for wid, _, refs in self.ways}
        self._metres, self._segments = {}, {}

    def segments(self, way, refs):
        """(u, v, metres) of each step of the way between two distinct nodes
        present, worked out once: the three profiles share most ways."""
        steps = self._segments.get(way)
        if steps is None:
            nodes, metres = self.nodes, self._metres
            steps = self._segments[way] = []
            for u, v in zip(refs, refs[1:]):
                if u == v or u not in nodes or v not in nodes:
                    continue
                m = metres.get((u, v))
                if m is None:
                    m = metres[u, v] = haversine(nodes[u], nodes[v])
                steps.append((u, v, m))
        return steps

    def length_along(self, refs):
        """The haversine sum along a run of nodes, step by step from the first."""
        total, metres, nodes = 0, self._metres, self.nodes
        for u, v in zip(refs, refs[1:]):
            m = metres.get((u, v))
            if m is None:
                m = metres[u, v] = haversine(nodes[u], nodes[v])
            total += m
        return total

    def graph(self, profile):
        """{osm node: [(osm node, metres)]} over the ways the profile takes."""
        g = collections.defaultdict(list)
        for way, tags, refs in self.ways:
            d = direction(profile, tags) if takes(profile, tags) else None
            if d is None:
                continue
            for u, v, m in self.segments(way, refs):
                if d in (0, 1):
                    g[u].append((v, m))
                if d in (0, -1):
                    g[v].append((u, m))
        return g


def reversed_graph(graph):
    """The same arcs, each from its head to its tail."""
    back = collections.defaultdict(list)
    for u, arcs in graph.items():
        for v, m in arcs:
            back[v].append((u, m))
    return back


def shortest(forward, backward, source, target):
    """The length of a shortest path from source to target, None when none.
    Two Dijkstra searches, from the source along the arcs and from the target
    against them, each settling the side with the smaller queue; once the two
    queues' least labels add up to the best path met, no path is shorter."""
    if source == target:
        return 0.0
    inf = math.inf
    graphs, dist = (forward, backward), ({source: 0.0}, {target: 0.0})
    heaps, settled = ([(0.0, source)], [(0.0, target)]), (set(), set())
    best = inf
    while heaps[0] and heaps[1] and heaps[0][0][0] + heaps[1][0][0] < best:
        side = 0 if len(heaps[0]) <= len(heaps[1]) else 1
        heap, mine, other, done = heaps[side], dist[side], dist[1 - side], settled[side]
        d, u = heapq.heappop(heap)
        if u in done:
            continue
        done.add(u)
        for v, m in graphs[side].get(u, ()):
            c = d + m
            if c < mine.get(v, inf):
                mine[v] = c
                heapq.heappush(heap, (c, v))
            w = other.get(v)
            if w is not None and c + w < best:
                best = c + w
    return None if best == inf else best


def read_osmids(path):
    """(OSM node id of each node 1..N, OSM way id of each link 1..M, fingerprint)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"VPOSMIDS", path
    version, _, n, fingerprint, m = struct.unpack_from("<IIQQQ", data, 8)
    assert version == 1
    nodes = list(struct.unpack_from("<%dq" % n, data, 40))
    ways = list(struct.unpack_from("<%dq" % m, data, 40 + 8 * n))
    assert len(data) == 40 + 8 * (n + m)
    return nodes, ways, fingerprint


def read_shapes(path):
    """({link id: [(lon, lat)]}, fingerprint)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"VPSHAPES", path
    version, _, count, fingerprint = struct.unpack_from("<IIQQ", data, 8)
    assert version == 1
    at, shapes = 32, {}
    for _ in range(count):
        link, points = struct.unpack_from("<iI", data, at)
        at += 8
        flat = struct.unpack_from("<%dd" % (2 * points), data, at)
        at += 16 * points
        shapes[link] = list(zip(flat[0::2], flat[1::2]))
    assert at == len(data)
    return shapes, fingerprint


def coords_fingerprint(path):
    with open(path, "rb") as f:
        head = f.read(32)
    assert head[:8] == b"VPCOORDS" and struct.unpack_from("<I", head, 8)[0] == 2
    return struct.unpack_from("<Q", head, 24)[0]
