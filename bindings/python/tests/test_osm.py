"""Network.from_osm and Network.within on Monaco: the converter's network
loaded with its OSM ids, routes against the tool, within against scipy's
dijkstra(limit=)."""
import os
import subprocess

import pytest

import viapath

numpy = pytest.importorskip("numpy")
HERE = os.path.dirname(os.path.abspath(__file__))
MONACO = os.path.join(HERE, "..", "..", "..", "tests", "data", "osm", "monaco.osm.gz")
CLIPPED = os.path.join(HERE, "..", "..", "..", "tests", "data", "osm", "clipped.osm")


def network(**kw):
    try:
        return viapath.Network.from_osm(MONACO, **kw)
    except FileNotFoundError as e:
        pytest.skip(str(e))


def topo_links(path):
    data = numpy.fromfile(path, dtype=numpy.uint8)
    rec = numpy.dtype([("id", "<i4"), ("a", "<i4"), ("b", "<i4"), ("length", "<f8"),
                       ("direction", "<i4")])
    return numpy.frombuffer(data[8:].tobytes(), dtype=rec)


def test_ids_and_routes(tmp_path):
    out = tmp_path / "monaco.topo"
    net = network(out=out)
    links = topo_links(out)
    assert net.osm_node_ids.dtype == numpy.int64 and net.osm_way_ids.dtype == numpy.int64
    assert len(net.osm_way_ids) == len(links)
    assert len(net.osm_node_ids) == len(numpy.unique(numpy.concatenate([links["a"], links["b"]])))
    assert numpy.all(numpy.diff(net.osm_node_ids) > 0), "nodes 1..N in ascending OSM id order"
    tool = viapath._osm._tool(net)
    for a, b in [(1, 400), (17, 250), (300, 5)]:
        done = subprocess.run([tool, "route", str(out), str(a), str(b), "--json"],
                              capture_output=True)
        if done.returncode == 4:  # unreachable
            assert net.route_length(a, b) is None
            continue
        import json
        assert net.route_length(a, b) == pytest.approx(json.loads(done.stdout)["length"], rel=1e-7)
    lon, lat = net.node_coords(1)
    assert 7.3 < lon < 7.6 and 43.5 < lat < 43.8


def test_within_against_scipy(tmp_path):
    sparse = pytest.importorskip("scipy.sparse")
    csgraph = pytest.importorskip("scipy.sparse.csgraph")
    net = network(profile="foot", out=tmp_path / "m.topo")
    links = topo_links(tmp_path / "m.topo")
    n = len(net.osm_node_ids)
    shortest = {}  # parallel links: the shortest counts (a sparse matrix would add them)
    for a, b, length in zip(links["a"] - 1, links["b"] - 1, links["length"]):
        for key in ((a, b), (b, a)):
            shortest[key] = min(shortest.get(key, numpy.inf), length)
    keys = [k for k in shortest if k[0] != k[1]]
    graph = sparse.csr_matrix(([shortest[k] for k in keys], ([k[0] for k in keys],
                                                               [k[1] for k in keys])), shape=(n, n))
    for source, limit in [(1, 300.0), (200, 1500.0)]:
        nodes, dist = net.within(source, limit)
        want = csgraph.dijkstra(graph, indices=source - 1, limit=limit)
        reached = numpy.flatnonzero(numpy.isfinite(want)) + 1
        assert sorted(nodes.tolist()) == sorted(reached.tolist())
        assert numpy.all(numpy.diff(dist) >= 0), "nearest first"
        assert dist == pytest.approx(want[nodes - 1], rel=1e-5)


def test_refused_input(tmp_path):
    bad = tmp_path / "none.osm"
    bad.write_text('<?xml version="1.0"?><osm version="0.6"><node id="1" lat="0" lon="0"/></osm>')
    try:
        with pytest.raises(ValueError, match="no road for the car profile"):
            viapath.Network.from_osm(bad)
    except FileNotFoundError as e:
        pytest.skip(str(e))
    net = viapath.Network.from_osm(CLIPPED)
    with pytest.raises(KeyError):
        viapath.Network().within(1, 10)  # an empty network has no node 1
    nodes, dist = net.within(int(numpy.flatnonzero(net.osm_node_ids == 3)[0]) + 1, 1e9)
    assert sorted(net.osm_node_ids[nodes - 1].tolist()) == [3, 4, 5], "the part after the cut"
