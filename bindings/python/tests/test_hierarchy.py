"""Contraction hierarchies from Python against independent answers: a Dijkstra
written here over the float32 lengths in exact arithmetic, and scipy's
csgraph Dijkstra on a larger grid; routes checked link by link; stale and
foreign hierarchy files refused."""
import heapq
import math
import random
import struct

import pytest

import viapath

try:
    import numpy
except ImportError:
    numpy = None

if viapath.Network()._hierarchy_calls is None:
    pytest.skip("this library has no contraction hierarchies", allow_module_level=True)


def f32(x):
    """x as the library stores a length: a float32, infinity beyond its range."""
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def usable(length):
    stored = f32(length)
    return 0 <= stored <= 3.4028234663852886e38  # NaN: false


def random_links(seed, nodes=80, links=320):
    """Ties (lengths in eighths: float32 and double sums exact), zero lengths,
    one-way and two-way links, parallel links, self-loops, unusable lengths
    (negative, NaN, beyond float32) and a part of its own."""
    rnd = random.Random(seed)
    out = []
    for k in range(1, links + 1):
        a, b = rnd.randint(1, nodes), rnd.randint(1, nodes)
        length = rnd.choice([rnd.randint(0, 40) / 8.0] * 8 + [0.0, -1.0, float("nan"), 1e39])
        out.append((k, a, b if k % 29 else a, length, rnd.choice([1, 1, 0, -1])))
    out += [(1000 + k, nodes + k, nodes + k + 1, 1.0, 0) for k in range(1, 4)]
    return out


def arcs_of(links):
    arcs = {}
    for link, a, b, length, direction in links:
        if a == b or not usable(length):
            continue
        for u, v in ([(a, b)] if direction == 1 else [(b, a)] if direction == -1 else
                     [(a, b), (b, a)]):
            arcs.setdefault(u, []).append((v, f32(length), link))
    return arcs


def dijkstra(arcs, source):
    dist, queue = {source: 0.0}, [(0.0, source)]
    while queue:
        d, u = heapq.heappop(queue)
        if d > dist[u]:
            continue
        for v, length, _ in arcs.get(u, []):
            if d + length < dist.get(v, math.inf):
                dist[v] = d + length
                heapq.heappush(queue, (d + length, v))
    return dist


def network_of(links):
    net = viapath.Network()
    net.add_links(*(list(column) for column in zip(*links)))
    return net


@pytest.fixture(scope="module")
def prepared():
    links = random_links(7)
    net = network_of(links)
    return links, net, net.prepare(threads=2)


def test_distances_routes_and_matrix_against_a_dijkstra(prepared):
    links, net, h = prepared
    arcs = arcs_of(links)
    by_id = {link: (a, b, length, direction) for link, a, b, length, direction in links}
    nodes = sorted({n for _, a, b, _, _ in links for n in (a, b)})
    rows = []
    for s in nodes:
        best = dijkstra(arcs, s)
        row = [best.get(t, math.inf) for t in nodes]
        rows.append(row)
        assert [h.distance(s, t) for t in nodes] == row
        assert list(h.distances(s, nodes)) == row
        for t in nodes[::5]:
            route, route_links = h.route(s, t), h.route_links(s, t)
            if math.isinf(row[nodes.index(t)]):
                assert route is None and route_links is None
                continue
            assert route[0] == s and route[-1] == t and len(route_links) == len(route) - 1
            total = 0.0
            for u, v, link in zip(route, route[1:], route_links):
                a, b, length, direction = by_id[link]
                assert (u, v) in ([(a, b)] if direction == 1 else [(b, a)] if direction == -1
                                  else [(a, b), (b, a)]), (s, t, link)
                total += f32(length)
            assert total == h.distance(s, t)
    for threads in (1, 2):
        cells = h.matrix(nodes, nodes, threads=threads)
        assert [list(r) for r in cells] == rows
    if numpy is not None:
        assert cells.dtype == numpy.float64 and cells.shape == (len(nodes), len(nodes))


def test_unknown_nodes_and_bad_arguments(prepared):
    _, _, h = prepared
    with pytest.raises(KeyError) as missing:
        h.distance(1, 99999)
    assert missing.value.args == (99999,)
    with pytest.raises(KeyError):
        h.matrix([1, 2], [3, -5])
    with pytest.raises(ValueError, match="threads"):
        h.matrix([1], [2], threads=-1)
    assert len(h.matrix([], [1, 2])) == 0


def grid_links(side, seed, integral):
    rnd = random.Random(seed)
    links = []
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            for m in ([n + 1] if c + 1 < side else []) + ([n + side] if r + 1 < side else []):
                length = rnd.randint(1, 30) if integral else rnd.randint(1, 240) / 8.0
                links.append((len(links) + 1, n, m, float(length), rnd.choice([0, 0, 1, -1])))
    return links


@pytest.mark.skipif(numpy is None, reason="numpy is not installed")
def test_a_grid_matrix_equals_scipys_dijkstra():
    csgraph = pytest.importorskip("scipy.sparse.csgraph")
    sparse = pytest.importorskip("scipy.sparse")
    side = 40
    links = grid_links(side, 3, integral=False)
    best = {}
    for _, a, b, length, direction in links:
        for u, v in ([(a, b)] if direction == 1 else [(b, a)] if direction == -1 else
                     [(a, b), (b, a)]):
            best[(u, v)] = min(best.get((u, v), math.inf), length)
    rows, cols = zip(*best)
    graph = sparse.csr_matrix((list(best.values()), (rows, cols)), shape=(side * side + 1,) * 2)
    sources = list(range(1, side * side + 1, 17))
    targets = list(range(1, side * side + 1, 3))
    expected = csgraph.dijkstra(graph, indices=sources)[:, targets]
    h = network_of(links).prepare()
    numpy.testing.assert_array_equal(h.matrix(sources, targets), expected)


def test_integral_lengths_match_stp_bit_for_bit():
    links = grid_links(20, 5, integral=True)
    net = network_of(links)
    h = net.prepare()
    assert h.matches_stp
    nodes = list(range(1, 401, 7))
    cells = h.matrix(nodes, nodes)
    stp = net.matrix(nodes, nodes)
    assert [[float(c) for c in row] for row in cells] == [[float(c) for c in row] for row in stp]


def test_a_change_makes_it_stale_and_files_are_checked(tmp_path):
    links = grid_links(12, 8, integral=True)
    net = network_of(links)
    h = net.prepare()
    path = tmp_path / "net.ch"
    h.save(path)
    again = net.load_hierarchy(path)
    assert again.distance(1, 144) == h.distance(1, 144)
    foreign = network_of(grid_links(12, 9, integral=True))
    with pytest.raises(viapath.Stale):
        foreign.load_hierarchy(path)
    net.add_link(99999, 1, 144, 1.0)
    for stale in (h, again):
        with pytest.raises(viapath.Stale):
            stale.distance(1, 144)
    with pytest.raises(viapath.Stale):
        net.load_hierarchy(path)
    assert net.prepare().distance(1, 144) == 1.0
    (tmp_path / "junk.ch").write_bytes(b"not a hierarchy at all" * 10)
    with pytest.raises(ValueError):
        net.load_hierarchy(tmp_path / "junk.ch")
    with pytest.raises(OSError):
        net.load_hierarchy(tmp_path / "missing.ch")


def test_progress_can_stop_prepare_and_cannot_call_in():
    net = network_of(grid_links(30, 2, integral=True))
    seen = []
    with pytest.raises(viapath.Cancelled):
        net.prepare(progress=lambda done, total: seen.append((done, total)) or False)
    assert seen and all(total == 900 for _, total in seen)
    with pytest.raises(RuntimeError, match="prepare"):
        net.prepare(progress=lambda done, total: net.has_node(1))
    assert net.prepare().distance(1, 900) == net.route_length(1, 900)
