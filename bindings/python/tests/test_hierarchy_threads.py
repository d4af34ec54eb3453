"""Threads on one hierarchy: queries run at once (the network's lock held
shared) and give the answers of a Dijkstra written in the tests; a change
waits for the queries under way, and every query after it is refused as
stale."""
import math
import random
import threading
import time

import pytest

import networks
import viapath
from together import WAIT, run_threads

if viapath.Network()._hierarchy_calls is None:
    pytest.skip("this library has no contraction hierarchies", allow_module_level=True)

THREADS = 8


class CountingCondition(threading.Condition):
    """A condition that counts the threads parked in wait(): a thread that is
    counted there goes on only when it is notified."""

    def __init__(self):
        super().__init__(threading.Lock())
        self.parked = 0

    def wait(self, timeout=None):
        self.parked += 1  # under the condition's lock, like the decrement
        try:
            return super().wait(timeout)
        finally:
            self.parked -= 1


def until(condition):
    deadline = time.monotonic() + WAIT
    while not condition():
        assert time.monotonic() < deadline, "never came to pass"
        time.sleep(0.001)


@pytest.fixture(scope="module")
def prepared():
    links = networks.random_links(23, nodes=120, links=500)
    net = viapath.Network()
    networks.build(net, links)
    nodes = networks.nodes_of(links)
    best = {s: networks.dijkstra(links, s) for s in nodes}
    expected = {(s, t): best[s].get(t, math.inf) for s in nodes for t in nodes}
    return net, net.prepare(threads=2), nodes, expected


def test_threads_query_one_hierarchy_at_once(prepared):
    net, h, nodes, expected = prepared
    got = [[] for _ in range(THREADS)]

    def worker(k):
        rnd = random.Random(k)
        pairs = [(rnd.choice(nodes), rnd.choice(nodes)) for _ in range(300)]

        def run():
            out = got[k]
            for n, (a, b) in enumerate(pairs):
                kind = n % 4
                if kind == 0:
                    out.append(((a, b), h.distance(a, b)))
                elif kind == 1:
                    route = h.route(a, b)
                    out.append(((a, b), math.inf if route is None else h.distance(a, b)))
                    assert route is None or (route[0], route[-1]) == (a, b)
                elif kind == 2:
                    out.extend(((a, t), d) for t, d in zip(nodes, h.distances(a, nodes)))
                else:
                    row = [float(d) for d in net.matrix([a], [b])[0]]
                    out.append(((a, b), math.inf if math.isinf(row[0]) else row[0]))
        return run

    run_threads([worker(k) for k in range(THREADS)])
    for answers in got:
        assert answers and all(d == expected[pair] for pair, d in answers)


def test_readers_share_the_lock_and_a_change_waits_for_them(prepared):
    net, _, _, _ = prepared
    lock = net._lock
    lock._guard = guard = CountingCondition()  # nothing holds it yet
    held, release = threading.Event(), threading.Event()
    second_reader, writer_in, late_reader = (threading.Event() for _ in range(3))
    order = []

    def first():
        with lock.shared():
            held.set()
            release.wait(WAIT)
            order.append("first reader leaves")

    def second():
        with lock.shared():
            second_reader.set()

    def writer():
        with lock:
            writer_in.set()
            order.append("writer")

    def late():
        with lock.shared():
            late_reader.set()
            order.append("late reader")

    threads = [threading.Thread(target=first)]
    threads[0].start()
    assert held.wait(WAIT)
    threads.append(threading.Thread(target=second))
    threads[-1].start()
    assert second_reader.wait(WAIT), "a second reader waited for the first"
    threads.append(threading.Thread(target=writer))
    threads[-1].start()
    # Each one parked in the lock's wait (or wrongly in): only a release of
    # the lock, which the first reader holds until told, could let it on.
    until(lambda: guard.parked == 1 or writer_in.is_set())
    assert not writer_in.is_set(), "the writer went in beside a reader"
    assert lock._writers_waiting == 1
    threads.append(threading.Thread(target=late))
    threads[-1].start()
    until(lambda: guard.parked == 2 or late_reader.is_set())
    assert not late_reader.is_set(), "a reader overtook the waiting writer"
    release.set()
    for t in threads:
        t.join(WAIT)
        assert not t.is_alive()
    assert order == ["first reader leaves", "writer", "late reader"]


def test_a_reader_cannot_take_the_lock_alone_and_the_holder_reads():
    lock = viapath.Network()._lock
    with lock.shared():
        with pytest.raises(RuntimeError, match="reader"):
            with lock:
                pass
    with lock:
        with lock.shared():
            with lock:
                pass
    # Both left: another thread takes it alone at once.
    done = threading.Event()

    def alone():
        with lock:
            done.set()

    t = threading.Thread(target=alone)
    t.start()
    t.join(WAIT)
    assert done.is_set()


def test_a_change_during_queries_waits_and_makes_them_stale():
    links = networks.random_links(31, nodes=80, links=320)
    net = viapath.Network()
    networks.build(net, links)
    h = net.prepare(threads=2)
    nodes = networks.nodes_of(links)
    best = {s: networks.dijkstra(links, s) for s in nodes}
    changed = threading.Event()
    answered = threading.Semaphore(0)
    outcomes = [[] for _ in range(THREADS)]

    def worker(k):
        rnd = random.Random(100 + k)

        def run():
            while True:
                a, b = rnd.choice(nodes), rnd.choice(nodes)
                after = changed.is_set()
                try:
                    d = h.distance(a, b)
                except viapath.Stale:
                    outcomes[k].append((after, "stale"))
                    if after:
                        return
                    continue
                outcomes[k].append((after, d == best[a].get(b, math.inf)))
                answered.release()
        return run

    def change():
        for _ in range(THREADS * 20):
            assert answered.acquire(timeout=WAIT)
        net.add_link(99999, nodes[0], nodes[-1], 0.0, viapath.BOTH_WAYS)
        changed.set()

    run_threads([worker(k) for k in range(THREADS)] + [change])
    for seen in outcomes:
        # Before the change: exact answers (or stale, for a query that came
        # just behind it); after it: stale, never an answer.
        assert all(outcome in (True, "stale") for after, outcome in seen if not after)
        assert [outcome for after, outcome in seen if after] == ["stale"]
    assert sum(outcome is True for seen in outcomes for _, outcome in seen) >= THREADS * 20
    assert net.prepare().distance(nodes[0], nodes[-1]) == 0.0
