"""Node coordinates and snapping: nearest checked against a brute-force scan
(Euclid for planar, the haversine on a sphere of 6,371,008.8 m for
longitude/latitude), ties to the smaller id; the coordinates file written
here byte by byte; errors as exceptions with the library's reason."""
import math
import random
import struct

import pytest

import viapath

try:
    import numpy
except ImportError:
    numpy = None

RADIUS = 6371008.8


def haversine(lon1, lat1, lon2, lat2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    s = math.sin((p2 - p1) / 2)
    t = math.sin(math.radians(lon2 - lon1) / 2)
    a = s * s + math.cos(p1) * math.cos(p2) * t * t
    return 2 * RADIUS * math.asin(math.sqrt(min(1.0, a)))


def brute_nearest(points, x, y, kind, screen=None):
    """(node, distance) by scanning every point; among equal distances the smaller id.
    A screen (Screen) leaves to the scan only the points near the least distance."""
    items = points.items() if screen is None else screen.near_the_least(x, y)
    if kind == viapath.PLANAR:  # integer coordinates: squared distances compare exactly
        scored = [((px - x) ** 2 + (py - y) ** 2, n) for n, (px, py) in items]
        best, node = min(scored)
        return node, math.sqrt(best)
    distance, node = min((haversine(x, y, px, py), n) for n, (px, py) in items)
    return node, distance


class Screen:
    """Every point's distance at once in numpy, to pass on the points within a
    hair of the least (exact ties included): brute_nearest scores those as it
    scores every point, so its answer is the one of the whole scan."""

    def __init__(self, points, kind):
        self.items = list(points.items())
        self.kind = kind
        self.xs = numpy.array([px for _, (px, _) in self.items])
        self.ys = numpy.array([py for _, (_, py) in self.items])

    def near_the_least(self, x, y):
        if self.kind == viapath.PLANAR:  # exact in doubles, as in the scan
            d = (self.xs - x) ** 2 + (self.ys - y) ** 2
            keep = d == d.min()
        else:
            p1, p2 = math.radians(y), numpy.radians(self.ys)
            s = numpy.sin((p2 - p1) / 2)
            t = numpy.sin(numpy.radians(self.xs - x) / 2)
            a = s * s + math.cos(p1) * numpy.cos(p2) * t * t
            d = 2 * RADIUS * numpy.arcsin(numpy.sqrt(numpy.minimum(1.0, a)))
            keep = d <= d.min() * (1 + 1e-9) + 1e-6
        return [self.items[k] for k in numpy.flatnonzero(keep)]


def planar_points(rnd, count):
    ids = rnd.sample(range(-10 ** 6, 10 ** 6), count)
    return {n: (float(rnd.randint(-50, 50)), float(rnd.randint(-50, 50))) for n in ids}


def sphere_points(rnd, count):
    ids = rnd.sample(range(-10 ** 6, 10 ** 6), count)
    points = {}
    for k, n in enumerate(ids):
        if k % 5 == 0:  # crowd the antimeridian and the poles, where a flat index goes wrong
            points[n] = (rnd.choice([-1, 1]) * rnd.uniform(178.0, 180.0), rnd.uniform(-90, 90))
        elif k % 5 == 1:
            points[n] = (rnd.uniform(-180, 180), rnd.choice([-1, 1]) * rnd.uniform(88.0, 90.0))
        else:
            points[n] = (rnd.uniform(-180, 180), math.degrees(math.asin(rnd.uniform(-1, 1))))
    return points


def with_twins(rnd, points, count):
    """Adds `count` ids at the very places of existing ones: exact ties."""
    taken = set(points)
    for place in rnd.sample(sorted(points.values()), count):
        n = rnd.choice([k for k in range(-10 ** 6, 10 ** 6, 997) if k not in taken])
        taken.add(n)
        points[n] = place
    return points


def planar_queries(rnd):
    # half-integers too: a query midway between grid points ties several of them
    return [(rnd.randint(-120, 120) / 2, rnd.randint(-120, 120) / 2) for _ in range(300)]


def sphere_queries(rnd):
    fixed = [(180.0, 0.0), (-180.0, 10.0), (179.99, -5.0), (0.0, 90.0), (123.0, -90.0), (-179.5, 89.9)]
    return fixed + [(rnd.uniform(-180, 180), rnd.uniform(-90, 90)) for _ in range(300)]


def check_nearest(lib, points, queries, kind):
    screen = Screen(points, kind) if numpy is not None else None
    for x, y in queries:
        node, distance = lib.nearest(x, y)
        want_node, want_distance = brute_nearest(points, x, y, kind, screen)
        assert math.isclose(distance, want_distance, rel_tol=1e-9, abs_tol=1e-6), (x, y)
        assert node == want_node, (x, y, node, points[node], want_node, points[want_node])


def as_form(form, ids, xs, ys):
    if form == "lists":
        return list(ids), list(xs), list(ys)
    if form == "tuples":
        return tuple(ids), tuple(xs), tuple(ys)
    numpy = pytest.importorskip("numpy")
    return numpy.array(ids, dtype=numpy.int64), numpy.array(xs), numpy.array(ys)


@pytest.mark.parametrize("kind, make_points, make_queries", [
    (viapath.PLANAR, planar_points, planar_queries),
    (viapath.LONLAT, sphere_points, sphere_queries),
])
@pytest.mark.parametrize("form", ["lists", "tuples", "numpy"])
def test_nearest_against_a_brute_force_scan(lib, kind, make_points, make_queries, form):
    rnd = random.Random(kind * 10 + len(form))
    points = with_twins(rnd, make_points(rnd, 400), 40)
    ids = sorted(points)
    lib.set_coords(*as_form(form, ids, [points[n][0] for n in ids], [points[n][1] for n in ids]),
                   kind=kind)
    queries = make_queries(rnd) + list(points.values())[:50]  # at a point: distance 0
    check_nearest(lib, points, queries, kind)
    # Moving some nodes and adding others: the answers follow.
    moved = {n: make_points(rnd, 1).popitem()[1] for n in rnd.sample(ids, 60)}
    moved.update(make_points(rnd, 30))
    points.update(moved)
    lib.set_coords(list(moved), [p[0] for p in moved.values()], [p[1] for p in moved.values()], kind)
    check_nearest(lib, points, make_queries(rnd), kind)


@pytest.mark.parametrize("kind, points, query, expected", [
    (viapath.PLANAR, {5: (1.0, 0.0), 3: (-1.0, 0.0), 9: (0.0, 2.0)}, (0.0, 0.0), (3, 1.0)),
    (viapath.PLANAR, {-7: (2.0, 2.0), 4: (2.0, 2.0)}, (0.0, 0.0), (-7, math.sqrt(8))),
    (viapath.LONLAT, {8: (10.0, 0.0), 6: (-10.0, 0.0)}, (0.0, 0.0), (6, haversine(0, 0, 10, 0))),
    (viapath.LONLAT, {8: (179.0, 0.0), 6: (-179.0, 0.0)}, (0.0, 0.0), (6, haversine(0, 0, 179, 0))),
    # across the antimeridian, where longitudes far apart are near
    (viapath.LONLAT, {2: (179.0, 0.0), 5: (-179.5, 0.0)}, (180.0, 0.0), (5, haversine(0, 0, 0.5, 0))),
    (viapath.LONLAT, {4: (0.0, 89.0), 2: (180.0, 89.0)}, (90.0, 90.0), (2, haversine(0, 89, 0, 90))),
])
def test_ties_go_to_the_smaller_id_and_longitudes_wrap(lib, kind, points, query, expected):
    lib.set_coords(list(points), [p[0] for p in points.values()], [p[1] for p in points.values()], kind)
    node, distance = lib.nearest(*query)
    assert node == expected[0]
    assert math.isclose(distance, expected[1], rel_tol=1e-9, abs_tol=1e-6)


def coords_file(kind, records, magic=b"VPCOORDS", version=1, count=None):
    """A coordinates file as its layout describes it, one field at a time."""
    head = magic + struct.pack("<I", version) + struct.pack("<I", kind)
    head += struct.pack("<Q", len(records) if count is None else count)
    return head + b"".join(struct.pack("<i", n) + struct.pack("<d", x) + struct.pack("<d", y)
                           for n, x, y in records)


def test_set_load_and_node_coords_round_trip(lib, tmp_path):
    rnd = random.Random(5)
    points = sphere_points(rnd, 200)
    records = [(n, x, y) for n, (x, y) in points.items()]
    replaced = records[7]
    records.append((replaced[0], 1.25, -2.5))  # a later record replaces an earlier one
    points[replaced[0]] = (1.25, -2.5)
    topology = tmp_path / "net.topo"
    sidecar = viapath.coords_path(topology)
    assert sidecar == str(tmp_path / "net.coords")
    data = coords_file(viapath.LONLAT, records)
    assert len(data) == 24 + 20 * len(records)
    with open(sidecar, "wb") as f:
        f.write(data)
    lib.load_coords(sidecar)
    for n, (x, y) in points.items():
        assert lib.node_coords(n) == (x, y)  # exactly the doubles written
    check_nearest(lib, points, sphere_queries(rnd)[:100], viapath.LONLAT)
    # and the same points through set_coords in another copy of the library
    other = viapath.Library(fresh=True)
    ids = list(points)
    other.set_coords(ids, [points[n][0] for n in ids], [points[n][1] for n in ids], viapath.LONLAT)
    assert [other.node_coords(n) for n in ids] == [lib.node_coords(n) for n in ids]
    absent = next(n for n in range(1, 10 ** 6) if n not in points)
    with pytest.raises(KeyError) as missing:
        lib.node_coords(absent)
    assert missing.value.args == (absent,)


def test_coords_path_names_the_sidecar():
    assert viapath.coords_path("roads/city.topo") == "roads/city.coords"
    assert viapath.coords_path("roads/city.bin") == "roads/city.bin.coords"
    assert viapath.coords_path(b"x.topo") == b"x.coords"


GOOD = [(1, 8.5, 47.4), (2, 8.6, 47.5)]


NOT_COORDS = "is not a coordinates file"


@pytest.mark.parametrize("data, reason", [
    (coords_file(1, GOOD, magic=b"VPCOORDZ"), NOT_COORDS),
    (coords_file(1, GOOD, version=3), NOT_COORDS),
    (coords_file(2, GOOD), NOT_COORDS),
    (coords_file(1, GOOD)[:-1], NOT_COORDS),           # a cut last record
    (coords_file(1, GOOD) + b"\0", NOT_COORDS),        # longer than its count says
    (coords_file(1, GOOD, count=2 ** 40), NOT_COORDS),  # a count the file cannot hold
    (coords_file(1, GOOD)[:20], NOT_COORDS),           # a cut header
    (coords_file(1, GOOD + [(3, 0.0, 91.0)]), "latitude"),
    (coords_file(0, GOOD + [(3, math.nan, 0.0)]), "not finite"),
    (coords_file(0, GOOD + [(3, 0.0, math.inf)]), "not finite"),
])
def test_a_bad_coordinates_file_loads_nothing(lib, tmp_path, data, reason):
    lib.set_coords([77], [3.0], [4.0], viapath.PLANAR)
    path = tmp_path / "bad.coords"
    path.write_bytes(data)
    with pytest.raises(ValueError, match="viapath_load_coords.*" + reason):
        lib.load_coords(path)
    assert lib.node_coords(77) == (3.0, 4.0)
    for n, _, _ in GOOD:
        with pytest.raises(KeyError):
            lib.node_coords(n)
    assert lib.nearest(8.5, 47.4)[0] == 77  # still planar, still only node 77


def test_unreadable_coordinates_files(lib, tmp_path):
    with pytest.raises(FileNotFoundError, match="coordinates file"):
        lib.load_coords(tmp_path / "missing.coords")
    with pytest.raises(IsADirectoryError):
        lib.load_coords(tmp_path)
    with pytest.raises(ValueError, match="NUL"):
        lib.load_coords("a\0b.coords")


@pytest.mark.parametrize("call, error, match", [
    (lambda lib: lib.set_coords([1, 2 ** 32 + 1], [0, 0], [0, 0]), ValueError, r"ids\[1\]"),
    (lambda lib: lib.set_coords([1, 2], [0], [0, 0]), ValueError, "xs has 1 values for 2 ids"),
    (lambda lib: lib.set_coords([1, 2], [0, 0], [0, 0, 0]), ValueError, "ys has 3"),
    (lambda lib: lib.set_coords([1], [0], [0], kind=2), ValueError, "kind"),
    (lambda lib: lib.set_coords([1], [0], [0], kind=2 ** 32), ValueError, "kind"),
    (lambda lib: lib.set_coords([1.5], [0], [0]), TypeError, r"ids\[0\]"),
    (lambda lib: lib.set_coords([1], ["east"], [0]), TypeError, r"xs\[0\]"),
    (lambda lib: lib.set_coords([1], 5.0, [0]), TypeError, "xs must be a sequence"),
    (lambda lib: lib.set_coords([1], [math.nan], [0]), ValueError, "not finite"),
    (lambda lib: lib.set_coords([1], [0], [-90.5], viapath.LONLAT), ValueError, "latitude"),
    (lambda lib: lib.node_coords(2 ** 31), ValueError, "node"),
    (lambda lib: lib.has_node(-2 ** 31 - 1), ValueError, "node"),
    (lambda lib: lib.has_node("1"), TypeError, "node"),
    (lambda lib: lib.nearest("here", 0), TypeError, "x"),
    (lambda lib: lib.nearest(0, None), TypeError, "y"),
])
def test_argument_errors(lib, call, error, match):
    with pytest.raises(error, match=match):
        call(lib)
    with pytest.raises(viapath.NoCoordinates):  # nothing was stored
        lib.nearest(0, 0)


def test_nearest_errors(lib):
    with pytest.raises(viapath.NoCoordinates, match="no node has coordinates"):
        lib.nearest(0.0, 0.0)
    lib.set_coords([1], [10.0], [20.0], viapath.LONLAT)
    for bad in [(0.0, 90.5), (math.nan, 0.0)]:
        with pytest.raises(ValueError, match="viapath_nearest_node"):
            lib.nearest(*bad)
    assert lib.nearest(10.0, 20.0) == (1, 0.0)


def test_has_node_and_default_threads(lib, monkeypatch):
    lib.add_link(1, 10, 20, 1.0)
    assert [lib.has_node(n) for n in (10, 20, 30, 0, -10)] == [True, True, False, False, False]
    lib.set_coords([30], [0.0], [0.0])  # coordinates do not put a node into the network
    assert not lib.has_node(30)
    monkeypatch.setenv("VIAPATH_THREADS", "3")
    assert lib.default_threads() == 3
    monkeypatch.delenv("VIAPATH_THREADS")
    assert lib.default_threads() >= 1
    assert lib.version().count(".") == 2


def test_route_geojson(lib):
    lib.add_link(10, 1, 2, 3.0)
    lib.add_link(11, 1, 2, 1.0)   # parallel and shorter: the route takes it
    lib.add_link(12, 2, 3, 2.5, viapath.BOTH_WAYS)
    lib.add_link(13, 4, 1, 1.0)
    lib.set_coords([1, 2, 3], [8.5, 8.6, 8.7], [47.3, 47.4, 47.5], viapath.LONLAT)
    assert lib.route_geojson(1, 3) == {
        "type": "Feature",
        "geometry": {"type": "LineString", "coordinates": [[8.5, 47.3], [8.6, 47.4], [8.7, 47.5]]},
        "properties": {"length": 3.5, "links": [11, 12], "nodes": [1, 2, 3]}}
    assert lib.route_geojson(2, 2)["geometry"] == {"type": "Point", "coordinates": [8.6, 47.4]}
    assert lib.route_geojson(3, 1) is None
    with pytest.raises(KeyError) as missing:
        lib.route_geojson(4, 2)
    assert missing.value.args == (4,)
