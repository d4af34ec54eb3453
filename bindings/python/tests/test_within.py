"""Network.within against the independent search of networks.py (integer
lengths, so float sums are exact and distances compare equal), with one-way
and parallel links, lengths no search may take, and the limits at the edges."""
import math

import pytest

import viapath
from networks import build, dijkstra, random_links

UNUSABLE = [(20001, 1, 2, -1.0, 0), (20002, 2, 3, float("nan"), 0),
            (20003, 3, 4, float("inf"), 0), (20004, 4, 5, 1e38, 0)]


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_against_a_plain_dijkstra(lib, seed):
    links = random_links(seed) + UNUSABLE
    build(lib, links)
    for source in (1, 7, 61):
        want = dijkstra(links, source)
        for limit in (0, 10, 25, 40.5, 1e9, math.inf):
            nodes, dist = lib.within(source, limit)
            got = dict(zip((int(n) for n in nodes), (float(d) for d in dist)))
            assert len(got) == len(nodes), "each node once"
            assert got == {n: d for n, d in want.items() if d <= limit}, (source, limit)
            assert list(dist) == sorted(dist), "nearest first"
            assert int(nodes[0]) == source and float(dist[0]) == 0.0


def test_agrees_with_distances_and_keeps_the_listed_nodes(lib):
    links = random_links(4)
    build(lib, links)
    nodes, dist = lib.within(3, math.inf)
    assert list(lib.distances(3, list(nodes))) == list(dist), "bit for bit stp's"
    few, few_dist = lib.within(3, math.inf, nodes=[int(nodes[-1]), int(nodes[1]), 3])
    assert list(few) == [3, int(nodes[1]), int(nodes[-1])], "the nodes asked for, nearest first"
    assert list(few_dist) == [0.0, dist[1], dist[-1]]
    with pytest.raises(KeyError):
        lib.within(3, 10, nodes=[99999])


def test_ties_come_in_the_order_stp_reaches_them(lib):
    # -5 -> 3 and -5 -> 8 of length 1, both newest first: 8 is reached first.
    for link in [(1, -5, 3, 1.0), (2, 3, 7, 1.0), (3, -5, 8, 1.0), (4, 8, 7, 1.0)]:
        lib.add_link(*link)
    nodes, dist = lib.within(-5, 5)
    assert list(nodes) == [-5, 8, 3, 7] and list(dist) == [0, 1, 1, 2]
    assert list(lib.within(7, 5)[0]) == [7], "one-way links are not travelled back"


def test_refused_limits_and_sources(lib):
    lib.add_link(1, 1, 2, 1.0)
    for bad in (-1, -math.inf, math.nan):
        with pytest.raises(ValueError, match="limit"):
            lib.within(1, bad)
    with pytest.raises(KeyError):
        lib.within(3, 10)
    with pytest.raises(TypeError):
        lib.within(1, "far")
    assert list(lib.within(1, -0.0)[0]) == [1]
