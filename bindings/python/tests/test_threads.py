"""Threads: every Library object over one loaded file shares one lock, and each
helper holds it for its whole sequence of calls, so that another thread's
search can never replace the tree a route is being read from."""
import os
import random
import shutil

import pytest

import networks
import viapath
from together import run_threads

ROUTES = 100


def grid(lib, side=14, seed=5):
    rnd = random.Random(seed)
    link = 1
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            for m in ([n + 1] if c + 1 < side else []) + ([n + side] if r + 1 < side else []):
                lib.add_link(link, n, m, float(rnd.randint(1, 9)), viapath.BOTH_WAYS)
                link += 1
    return side * side


def pairs(seed, nodes):
    rnd = random.Random(seed)
    return [(rnd.randint(1, nodes), rnd.randint(1, nodes)) for _ in range(ROUTES)]


def check_two_threads(lib_a, lib_b, nodes):
    jobs = [pairs(1, nodes), pairs(2, nodes)]
    expected = [[(lib_a.route(a, b), lib_a.route_length(a, b)) for a, b in job] for job in jobs]
    got = [[], []]

    def worker(lib, job, out):
        return lambda: out.extend((lib.route(a, b), lib.route_length(a, b)) for a, b in job)

    run_threads([worker(lib_a, jobs[0], got[0]), worker(lib_b, jobs[1], got[1])])
    assert got == expected


def test_two_threads_on_one_object(lib):
    check_two_threads(lib, lib, grid(lib))


def test_objects_over_the_default_network_of_one_file_share_one_lock(tmp_path):
    copy = tmp_path / os.path.basename(viapath.find_library())
    shutil.copyfile(viapath.find_library(), copy)
    link = tmp_path / "link-to-it"
    link.symlink_to(copy)
    first, second = viapath.Library(copy, shared=True), viapath.Library(link, shared=True)
    assert first._lock is second._lock
    assert first.shared and second.shared
    nodes = grid(first)
    assert second.LinkID(1, 2, 1) == first.LinkID(1, 2, 1) != -1  # one network
    check_two_threads(first, second, nodes)
    # Objects of their own over the same loaded file: their own networks and locks.
    third, fourth = viapath.Library(copy), viapath.Library(link)
    assert len({id(lock) for lock in (first._lock, third._lock, fourth._lock)}) == 3
    assert not third.shared
    assert third.LinkID(1, 2, 1) == fourth.LinkID(1, 2, 1) == -1
    grid(third)
    assert fourth.LinkID(1, 2, 1) == -1
    check_two_threads(third, third, nodes)


def test_fresh_copies_keep_their_own_lock_and_network(lib):
    other = viapath.Library(fresh=True)
    assert lib._lock is not other._lock
    check_two_threads(lib, lib, grid(lib))
    nodes = grid(other, seed=9)
    check_two_threads(other, other, nodes)


def test_routes_from_threads_are_shortest(lib):
    # The single-threaded answers above are the library's own; check them once
    # against an independent search, so that "equal" also means "right".
    links = networks.random_links(3)
    networks.build(lib, links)
    for source in networks.nodes_of(links)[:10]:
        best = networks.dijkstra(links, source)
        for target in networks.nodes_of(links):
            length = lib.route_length(source, target)
            assert length == best.get(target), (source, target)


@pytest.mark.parametrize("helper", ["distances", "predecessors", "via_arrays"])
def test_bulk_helpers_hold_the_lock_too(lib, helper):
    nodes = grid(lib)
    targets = list(range(1, nodes + 1))
    call = {"distances": lambda s: lib.distances(s, targets),
            "predecessors": lambda s: lib.predecessors(s, targets),
            "via_arrays": lambda s: lib.via_arrays(s, nodes + 1 - s, top=20)}[helper]
    sources = [[1 + k for k in range(0, 40, 2)], [2 + k for k in range(0, 40, 2)]]
    expected = [[exactly(call(s)) for s in job] for job in sources]
    got = [[], []]
    run_threads([lambda j=j: got[j].extend(exactly(call(s)) for s in sources[j]) for j in (0, 1)])
    assert got == expected


def exactly(result):
    """A result as plain values that compare equal only when its types,
    shapes and every bit are equal (numpy's repr costs far more)."""
    if isinstance(result, tuple):
        return tuple(exactly(part) for part in result)
    if hasattr(result, "tobytes"):  # a numpy array
        return type(result).__name__, result.dtype.str, result.shape, result.tobytes()
    return type(result).__name__, result
