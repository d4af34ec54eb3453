"""The tests' two reference searches agree: the compiled one (reference/,
named by VIAPATH_REFERENCE) settles the same nodes, at the same float32
distances and in the same order, as the plain Python one, on networks with
ties, one-way and parallel links, loops, zero, negative, NaN, infinite and
huge lengths, unreachable nodes, and searches stopped and resumed."""
import math
import random

import support
from support import SKIP, UNREACHED, check, finish

if support._COMPILED is None:
    print("VIAPATH_REFERENCE names no compiled search; nothing to compare")
    raise SystemExit(SKIP)


def searches(records, source):
    """(Python search, compiled search) from source, both new."""
    graph = support._CompiledGraph.of(records)
    check(graph is not None, "the compiled search takes the records")
    start = graph.index(source)
    python = support._Dijkstra(support.adjacency(records), source)
    return python, support._CompiledSearch(graph, start) if start >= 0 else None


def agree(records, label, rnd):
    nodes = sorted({n for r in records for n in r[1:3]})
    for source in nodes + [max(nodes) + 1]:
        python, compiled = searches(records, source)
        if compiled is None:
            check(list(python.settle(None).items()) == [(source, 0.0)],
                  "%s: %d, on no arc, reaches itself alone" % (label, source))
            continue
        # Stopped at nodes in a random order, then run to the end.
        for until in rnd.sample(nodes, min(4, len(nodes))) + [max(nodes) + 1, None]:
            p, c = list(python.settle(until).items()), list(compiled.settle(until).items())
            check(p == c, "%s: from %d until %s: %s != %s" % (label, source, until, c, p))


HAND = [
    (1, 1, 2, 1.0, 1), (2, 1, 3, 1.0, 1), (3, 2, 4, 1.0, 0), (4, 3, 4, 1.0, -1),  # ties
    (5, 4, 5, 0.0, 1), (6, 5, 6, -1.0, 1), (7, 5, 7, math.nan, 0), (8, 5, 8, math.inf, 1),
    (9, 8, 9, 1.0, 1),  # 9 only behind an infinite link: unreachable
    (10, 10, 11, 1.0, 0),  # a separate piece
    (11, 6, 1, 2.0, 1),  # 6 only reached the other way round
    (12, 12, 12, 1.0, 0), (13, 2, 2, 0.0, 1),  # loops
    (14, 1, 13, 16777216.0, 1), (15, 13, 14, 2.0, 1), (16, 13, 14, 2.5, 1),  # float32 steps of 2
    (17, 14, 15, 1e38, 1), (18, 1, 16, 9.9e37, 1), (19, 16, 17, 1e36, 1),  # at and past unreached
    (20, 3, 18, 1.0, 2), (21, -1, -2, 1.0, 0), (22, -2, 1, 0.5, 1),  # no arc; negative ids
]
check(UNREACHED == support.f32(1e38), "the unreached distance is read from the header")
rnd = random.Random(11)
agree(HAND, "hand", rnd)
for case in range(40):
    n = rnd.randint(2, 30)
    lengths = [0.0, 1.0, 1.0, 2.0, 0.5, 3.0, -1.0, math.nan, 1e-9, 16777216.0]
    records = [(k, rnd.randint(1, n), rnd.randint(1, n), rnd.choice(lengths) if rnd.random() < 0.3
                else float(rnd.randint(0, 5)), rnd.choice([1, 1, 0, 0, -1, 2]))
               for k in range(rnd.randint(1, 3 * n))]
    agree(records, "random %d" % case, rnd)

# dijkstra() itself: shared, resumable answers from the compiled search.
first = support.dijkstra(HAND, 1, until=4)
check(first is support.dijkstra(HAND, 1) and first[4] == 2.0 and 9 not in first
      and first[14] == 16777218.0,
      "dijkstra() shares the compiled answer: %s" % first)
finish()
