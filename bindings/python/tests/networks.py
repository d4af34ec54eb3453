"""Small networks for the tests and an independent search to check answers against."""
import heapq
import random


def random_links(seed, nodes=60, links=240, parallel=20):
    """(link, a, b, length, direction) with integer lengths (float sums stay
    exact), some both-way links, some parallel links, and nodes
    nodes+1..nodes+5 in a separate piece that the rest cannot reach."""
    rnd = random.Random(seed)
    out = []
    for link in range(1, links + 1):
        a, b = rnd.randint(1, nodes), rnd.randint(1, nodes)
        out.append((link, a, b, float(rnd.randint(1, 50)), rnd.choice([1, 1, 0, -1])))
    for k in range(parallel):
        _, a, b, length, direction = out[k]
        out.append((links + 1 + k, a, b, length + rnd.choice([-1, 1, 3]), direction))
    for k in range(1, 5):
        out.append((10000 + k, nodes + k, nodes + k + 1, 1.0, 0))
    return out


def build(lib, links):
    for link in links:
        lib.add_link(*link)
    return lib


def add_big(lib, tails, heads, lengths, direction):
    """A large network in one add_links call, links numbered from 1: as numpy
    arrays where there is numpy, which the package checks a whole array at a
    time (a list it checks one value at a time)."""
    ids, directions = range(1, len(tails) + 1), [direction] * len(tails)
    try:
        import numpy
    except ImportError:
        lib.add_links(ids, tails, heads, lengths, directions)
        return
    lib.add_links(*(numpy.asarray(v, dtype=numpy.int32) for v in (ids, tails, heads)),
                  numpy.asarray(lengths, dtype=numpy.float64),
                  numpy.asarray(directions, dtype=numpy.int32))


def dijkstra(links, source):
    """An independent shortest-path search: {node: distance} of reached nodes."""
    arcs = {}
    for _, a, b, length, direction in links:
        if length < 0 or length != length:
            continue
        if direction in (1, 0):
            arcs.setdefault(a, []).append((b, length))
        if direction in (-1, 0):
            arcs.setdefault(b, []).append((a, length))
    dist = {source: 0.0}
    queue = [(0.0, source)]
    while queue:
        d, n = heapq.heappop(queue)
        if d > dist.get(n, float("inf")):
            continue
        for m, length in arcs.get(n, []):
            if d + length < dist.get(m, float("inf")):
                dist[m] = d + length
                heapq.heappush(queue, (d + length, m))
    return dist


def nodes_of(links):
    return sorted({n for _, a, b, _, _ in links for n in (a, b)})


def write_topology(path, links):
    """The library's topology file: node count, link count, 24-byte records."""
    import struct
    with open(path, "wb") as f:
        f.write(struct.pack("<ii", len(nodes_of(links)), len(links)))
        for link, a, b, length, direction in links:
            f.write(struct.pack("<iiidi", link, a, b, length, direction))
    return path
