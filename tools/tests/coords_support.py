"""Coordinates for the tests: the sidecar file read back, a jittered street
grid with coordinates (a small planar network like a town's), and the
distances the tool must use for snapping, computed here independently."""
import math
import os
import random
import struct

from support import write


def read_coords(path):
    """(kind, {id: (x, y)}) of a coordinates sidecar."""
    with open(path, "rb") as f:
        data = f.read()
    magic, version, kind, count = struct.unpack_from("<8sIIQ", data, 0)
    head = {1: 24, 2: 32}.get(version)  # version 2 adds the topology's fingerprint
    assert magic == b"VPCOORDS" and head and len(data) == head + 20 * count, "sidecar layout"
    return kind, {i: (x, y) for i, x, y in (struct.unpack_from("<idd", data, head + 20 * k) for k in range(count))}


def fingerprint(topo_path):
    """FNV-1a (64-bit) of the topology file's bytes, as every sidecar keeps it."""
    h = 14695981039346656037
    with open(topo_path, "rb") as f:
        for byte in f.read():
            h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def write_coords(path, kind, coords):
    """The sidecar, tied to the topology beside it (X.coords to X.topo) when there is one."""
    body = b"".join(struct.pack("<idd", i, x, y) for i, (x, y) in sorted(coords.items()))
    topo = path[:-len(".coords")] + ".topo" if path.endswith(".coords") else None
    if topo and os.path.exists(topo):
        head = struct.pack("<8sIIQQ", b"VPCOORDS", 2, kind, len(coords), fingerprint(topo))
    else:
        head = struct.pack("<8sIIQ", b"VPCOORDS", 1, kind, len(coords))
    return write(path, head + body)


def jittered_town(side, seed, lonlat):
    """A side x side grid of streets, corners moved a little at random, with
    link lengths the rounded distances between corners (metres). Returns the
    CSV text of the links (by node id) and {id: (x, y)}: planar metres, or
    longitude/latitude degrees around 12.5 E, 41.9 N."""
    rnd = random.Random(seed)
    coords, lines = {}, ["link_id,node_a,node_b,length,direction"]
    for r in range(side):
        for c in range(side):
            x, y = c * 100 + rnd.uniform(-25, 25), r * 100 + rnd.uniform(-25, 25)
            if lonlat:
                x, y = 12.5 + x / (111320 * math.cos(math.radians(41.9))), 41.9 + y / 110540
            coords[r * side + c + 1] = (x, y)
    k = 1
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            for m, ok in ((n + 1, c + 1 < side), (n + side, r + 1 < side)):
                if ok and rnd.random() > 0.08:  # a few streets are missing
                    one_way = rnd.random() < 0.15
                    length = max(1, round(distance(coords[n], coords[m], lonlat)))
                    lines.append("%d,%d,%d,%d,%d" % (k, n, m, length, 1 if one_way else 0))
                    k += 1
    return "\n".join(lines) + "\n", coords


def distance(p, q, lonlat):
    """Planar distance, or great-circle metres on a sphere of radius 6,371,008.8 m."""
    if not lonlat:
        return math.hypot(p[0] - q[0], p[1] - q[1])
    lon1, lat1, lon2, lat2 = map(math.radians, (p[0], p[1], q[0], q[1]))
    a = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * 6371008.8 * math.asin(min(1.0, math.sqrt(a)))


def nearest(coords, point, lonlat):
    """Brute force: (distance, id) of the nearest node, ties by smaller id."""
    return min((distance(xy, point, lonlat), i) for i, xy in coords.items())


def co_text(coords):
    """A DIMACS coordinates file of {id: (lon, lat)} in millionths of a degree."""
    lines = ["c coordinates", "p aux sp co %d" % len(coords)]
    lines += ["v %d %d %d" % (i, round(x * 1e6), round(y * 1e6)) for i, (x, y) in sorted(coords.items())]
    return "\n".join(lines) + "\n"
