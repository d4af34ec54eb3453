"""What the extended interface adds: the link a route travels (parallel links
told apart as the search tells them) and distance matrices computed inside the
library with the GIL released, checked against an independent search; and a
clear error from a library that has only the nine functions."""
import math
import os
import threading
import time

import pytest

import networks
import viapath

LINKS = networks.random_links(21)
NODES = networks.nodes_of(LINKS)


@pytest.mark.parametrize("links, target, expected", [
    ([(10, 1, 2, 1.0, 1), (11, 1, 2, 5.0, 1)], 2, [10]),
    ([(10, 1, 2, 5.0, 1), (11, 1, 2, 1.0, 1)], 2, [11]),  # not simply the oldest either
    ([(10, 1, 2, 5.0, 1), (11, 2, 1, 1.0, -1), (12, 1, 2, 3.0, 0)], 2, [11]),
    ([(10, 1, 2, 1.0, 1), (11, 2, 3, 4.0, 0), (12, 3, 2, 2.0, 1), (13, 2, 3, 2.5, 1)], 3, [10, 13]),
    ([(10, 1, 2, 1.0, 1)], 1, []),
])
def test_route_links_name_the_travelled_link(lib, links, target, expected):
    networks.build(lib, links)
    assert lib.route_links(1, target) == expected


def test_route_links_follow_shortest_distances(lib):
    networks.build(lib, LINKS)
    by_id = {link[0]: link for link in LINKS}
    for source in NODES[:10]:
        best = networks.dijkstra(LINKS, source)
        for target in NODES:
            nodes, links = lib.route(source, target), lib.route_links(source, target)
            if target not in best:
                assert nodes is None and links is None
                continue
            assert len(links) == len(nodes) - 1
            for a, b, link in zip(nodes, nodes[1:], links):
                _, x, y, length, direction = by_id[link]
                assert (a, b) in ([(x, y)] if direction >= 0 else []) + ([(y, x)] if direction <= 0 else [])
                assert best[a] + length == best[b]


def expected_matrix(sources, targets):
    rows = []
    for s in sources:
        best = networks.dijkstra(LINKS, s)
        rows.append([best.get(t, math.inf) for t in targets])
    return rows


@pytest.mark.parametrize("threads", [0, 1, 3])
def test_matrix_against_an_independent_search(lib, threads):
    numpy = pytest.importorskip("numpy")
    networks.build(lib, LINKS)
    sources, targets = NODES[::3] + [NODES[-1]], NODES[::-2]
    got = lib.matrix(sources, targets, threads=threads)
    assert got.dtype == numpy.float32 and got.shape == (len(sources), len(targets))
    assert got.tolist() == expected_matrix(sources, targets)
    # and row by row what stp gives, the host's own search left as it was
    assert lib.stp(NODES[0])
    before = lib.distances(NODES[0], NODES).tolist()
    for s, row in zip(sources, lib.matrix(sources, targets).tolist()):
        assert lib.distances(s, targets).tolist() == row
    assert lib.stp(NODES[0]) and lib.matrix(sources[:2], targets) is not None
    assert [lib.pv(n, 1) if lib.pv(n, 1) != viapath.UNREACHED else math.inf for n in NODES] == before


def test_matrix_arguments(lib):
    networks.build(lib, LINKS)
    with pytest.raises(KeyError) as missing:
        lib.matrix([NODES[0]], [NODES[1], 999999])
    assert missing.value.args == (999999,)
    with pytest.raises(ValueError, match=r"targets\[1\]"):
        lib.matrix([NODES[0]], [NODES[1], 2 ** 32 + 1])
    with pytest.raises(ValueError, match="threads"):
        lib.matrix([NODES[0]], [NODES[1]], threads=-1)
    assert len(lib.matrix([], NODES)) == 0


def test_matrix_releases_the_gil(lib):
    side = 150
    tails, heads = [], []
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            for m in ([n + 1] if c + 1 < side else []) + ([n + side] if r + 1 < side else []):
                tails.append(n), heads.append(m)
    networks.add_big(lib, tails, heads, [1.0 + (n * 7 + m) % 5 for n, m in zip(tails, heads)],
                     viapath.BOTH_WAYS)
    targets = list(range(1, side * side + 1, 37))
    stamps, stop = [], threading.Event()

    def tick():
        # Python code every millisecond or so, which needs the GIL each time:
        # no stamp can fall inside a call that holds it.
        while not stop.is_set():
            stamps.append(time.perf_counter())
            time.sleep(0.001)

    sources = list(range(1, 33))
    quiet = time.perf_counter()
    lib.matrix(sources, targets, threads=1)
    # Sized from that first call to last some 0.12 s, so that the calls below
    # are seldom repeated. The call must last: its middle half, 40 ms at the
    # least, holds some 35 ticks when the GIL is free and none when it is held.
    sources *= max(1, min(128, math.ceil(0.12 / (time.perf_counter() - quiet))))
    while True:  # enough work for a call of at least 0.08 s
        ticker = threading.Thread(target=tick, daemon=True)
        ticker.start()
        try:
            t0 = time.perf_counter()
            lib.matrix(sources, targets, threads=1)
            t1 = time.perf_counter()
        finally:
            stop.set()
            ticker.join()
        if t1 - t0 >= 0.08 or len(sources) > 4000:
            break
        sources, stamps[:] = sources * 2, []
        stop.clear()
    margin = (t1 - t0) / 4
    assert any(t0 + margin < t < t1 - margin for t in stamps), "no Python ran during the matrix"


def without_extension(tmp_path):
    """A copy of the library whose extended names the loader cannot find, as
    in a library that has only the nine functions."""
    data = open(viapath.find_library(), "rb").read()
    for name in (b"viapath_tree_link", b"viapath_matrix", b"viapath_version", b"viapath_has_node",
                 b"viapath_default_threads", b"viapath_save_table", b"viapath_set_coords",
                 b"viapath_load_coords", b"viapath_node_coords", b"viapath_nearest_node"):
        assert name + b"\0" in data
        data = data.replace(name + b"\0", name[:-1] + b"_\0")
    path = tmp_path / os.path.basename(viapath.find_library())
    path.write_bytes(data)
    return viapath.Library(path)


def test_a_library_without_the_extension_says_so(tmp_path):
    old = without_extension(tmp_path)
    assert not old.has_extension
    old.add_link(10, 1, 2, 1.0)
    old.add_link(11, 1, 2, 5.0)
    assert old.route(1, 2) == [1, 2]
    calls = [lambda: old.route_links(1, 2), lambda: old.matrix([1], [2]), lambda: old.has_node(1),
             lambda: old.default_threads(), lambda: old.save_table(tmp_path / "t.stp", 0),
             lambda: old.set_coords([1], [0.0], [0.0]), lambda: old.load_coords(tmp_path / "c"),
             lambda: old.node_coords(1), lambda: old.nearest(0.0, 0.0),
             lambda: old.route_geojson(1, 2)]
    for call in calls:
        with pytest.raises(viapath.ExtensionMissing, match="extended interface"):
            call()
    assert old.version() is None
    assert not os.path.exists(tmp_path / "t.stp")
