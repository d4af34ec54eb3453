"""Bulk results: numpy arrays (distances float32, predecessors int32, via
totals float64) when numpy is there, plain lists in a Python without it."""
import json
import math
import os
import subprocess
import sys

import pytest

import networks
import viapath

numpy = pytest.importorskip("numpy", reason="numpy is not installed (python3-numpy)")

LINKS = networks.random_links(11)
NODES = networks.nodes_of(LINKS)


def test_distances_are_float32_and_shortest(lib):
    networks.build(lib, LINKS)
    for source in NODES[:8]:
        got = lib.distances(source, NODES)
        assert got.dtype == numpy.float32 and got.shape == (len(NODES),)
        best = networks.dijkstra(LINKS, source)
        assert got.tolist() == [best.get(n, math.inf) for n in NODES]


def test_predecessors_are_int32_on_a_shortest_route(lib):
    networks.build(lib, LINKS)
    arcs = {}
    for _, a, b, length, direction in LINKS:
        for x, y in ([(a, b)] if direction >= 0 else []) + ([(b, a)] if direction <= 0 else []):
            arcs.setdefault((x, y), set()).add(length)
    for source in NODES[:8]:
        got = lib.predecessors(source, NODES)
        assert got.dtype == numpy.int32
        best = networks.dijkstra(LINKS, source)
        for node, p in zip(NODES, got.tolist()):
            if node == source:
                assert p == source
            elif node not in best:
                assert p == -1
            else:  # some link p -> node closes the shortest distance exactly
                assert best[p] + min(arcs[(p, node)]) == best[node], (source, node, p)


def test_via_arrays_match_the_via_list(example):
    nodes, totals = example.via_arrays(1, 3)
    assert nodes.dtype == numpy.int32 and totals.dtype == numpy.float64
    assert list(zip(nodes.tolist(), totals.tolist())) == example.via(1, 3) == [(3, 2.0), (4, 4.0)]


def test_unknown_nodes_raise_key_error(example):
    with pytest.raises(KeyError) as missing:
        example.distances(1, [2, 99])
    assert missing.value.args == (99,)


WITHOUT_NUMPY = r"""
import json, sys
sys.modules["numpy"] = None  # import numpy now raises ImportError
sys.path.insert(0, sys.argv[1])
import viapath
lib = viapath.Library(fresh=True)
for link in json.loads(sys.argv[2]):
    lib.add_link(*link)
out = {"distances": lib.distances(1, [1, 2, 3, 4]), "predecessors": lib.predecessors(1, [1, 2, 3, 4]),
       "via": lib.via_arrays(1, 3)}
if lib.has_extension:
    out["matrix"] = lib.matrix([1, 3], [3, 4])
    lib.set_coords(range(1, 5), [0.0, 3.0, 6.0, 9.0], (0.0, 4.0, 8.0, 12.0))
    out["nearest"] = lib.nearest(5.0, 7.0)
print(json.dumps({k: [type(v).__name__, v] for k, v in out.items()}))
"""


def test_plain_lists_without_numpy(tmp_path):
    links = [(1, 1, 2, 1.0, 1), (2, 2, 3, 1.0, 1), (3, 1, 4, 2.0, 1), (4, 4, 3, 2.0, 1)]
    done = subprocess.run([sys.executable, "-c", WITHOUT_NUMPY, os.path.dirname(viapath.__path__[0]),
                           json.dumps(links)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    got = json.loads(done.stdout)
    assert got["distances"] == ["list", [0.0, 1.0, 2.0, 2.0]]
    assert got["predecessors"] == ["list", [1, 1, 2, 1]]
    assert got["via"] == ["tuple", [[3, 4], [2.0, 4.0]]]
    if "matrix" in got:  # from 3 nothing but 3 is reached (json carries inf as Infinity)
        assert got["matrix"] == ["list", [[2.0, 2.0], [0.0, math.inf]]]
        assert got["nearest"] == ["tuple", [3, 2 ** 0.5]]  # (6, 8) lies (1, 1) away
