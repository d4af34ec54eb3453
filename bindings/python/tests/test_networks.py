"""Networks of their own: every Library (Network) object has one, over one
loaded library file; shared=True is the library's default network, the one of
the nine functions; add_links builds from arrays in one call; os.fork() while
another thread is inside a call leaves a child that works."""
import ctypes
import os
import random
import shutil
import subprocess
import sys
import threading
import time

import pytest

import networks
import viapath

try:
    import numpy
except ImportError:
    numpy = None


def test_objects_have_networks_of_their_own_without_fresh():
    a, b = viapath.Library(), viapath.Network()
    assert a.path == b.path  # one loaded file
    a.add_link(7, 1, 2, 2.5)
    assert a.LinkID(1, 2, 1) == 7
    assert b.LinkID(1, 2, 1) == -1
    b.add_link(8, 1, 2, 1.0, viapath.BOTH_WAYS)
    assert a.route_length(2, 1) is None and b.route_length(2, 1) == 1.0
    assert (a.matrix([1], [2]) == [[2.5]]).all() if numpy else a.matrix([1], [2]) == [[2.5]]


def test_shared_objects_use_the_nine_functions_network(tmp_path):
    # A copy of the library file: a default network that no other test fills.
    copy = tmp_path / os.path.basename(viapath.find_library())
    shutil.copyfile(viapath.find_library(), copy)
    lib = viapath.Library(copy, shared=True)
    dll = ctypes.CDLL(lib.path)  # the same loaded file: the host's own calls
    dll.InsLink.restype = ctypes.c_ubyte
    dll.InsLink.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_double, ctypes.c_int]
    assert dll.InsLink(41, 501, 502, 4.0, 1) == 1
    assert lib.route_length(501, 502) == 4.0
    lib.add_link(42, 502, 503, 1.0)
    assert viapath.Library(copy, shared=True).route(501, 503) == [501, 502, 503]
    assert not viapath.Library(copy).has_node(501)
    assert not viapath.Library(shared=True).has_node(501)  # another loaded file


def test_a_library_found_by_its_soname_gives_networks_of_their_own(tmp_path):
    # Only the SONAME on the loader's path: no file name to copy from.
    folder = tmp_path / "lib"
    folder.mkdir()
    shutil.copyfile(viapath.find_library(), folder / "libviapath.so.0")
    code = ("import viapath\n"
            "a = viapath.Library('libviapath.so.0', fresh=True)\n"
            "b = viapath.Library('libviapath.so.0')\n"
            "a.add_link(1, 1, 2, 3.0)\n"
            "print(a.route_length(1, 2), b.LinkID(1, 2, 1), a.path == b.path)\n")
    env = dict(os.environ, LD_LIBRARY_PATH=str(folder))
    env.pop("VIAPATH_LIBRARY", None)
    env["PYTHONPATH"] = os.path.dirname(os.path.dirname(os.path.abspath(viapath.__file__)))
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["3.0", "-1", "True"]


@pytest.mark.parametrize("form", ["numpy", "lists"])
def test_add_links_builds_what_add_link_builds(form):
    if form == "numpy" and numpy is None:
        pytest.skip("numpy is not installed")
    links = networks.random_links(4)
    one_by_one = networks.build(viapath.Library(), links)
    ids, tails, heads, lengths, directions = (list(column) for column in zip(*links))
    if form == "numpy":
        ids, tails, heads, directions = (numpy.array(v, dtype=numpy.int64)
                                         for v in (ids, tails, heads, directions))
        lengths = numpy.array(lengths)
    bulk = viapath.Library()
    bulk.add_links(ids[:50], tails[:50], heads[:50], lengths[:50], directions[:50])
    bulk.add_links(ids[50:], tails[50:], heads[50:], lengths[50:], directions[50:])
    nodes = networks.nodes_of(links)
    for source in nodes[:12]:
        best = networks.dijkstra(links, source)
        assert [bulk.route_length(source, t) for t in nodes] == [best.get(t) for t in nodes]
        assert [bulk.route_links(source, t) for t in nodes] == \
            [one_by_one.route_links(source, t) for t in nodes]


def test_add_links_with_one_direction_and_its_refusals():
    lib = viapath.Library()
    lib.add_links([1, 2], [1, 2], [2, 3], [1.5, 2.5], viapath.BOTH_WAYS)
    assert lib.route(3, 1) == [3, 2, 1]
    with pytest.raises(ValueError, match=r"directions\[1\] must be 1, -1 or 0, not 2"):
        lib.add_links([3, 4], [7, 8], [8, 9], [1.0, 1.0], [1, 2])
    with pytest.raises(ValueError, match="tails has 1 values for 2"):
        lib.add_links([3, 4], [7], [8, 9], [1.0, 1.0])
    with pytest.raises(ValueError, match="lengths has 1 values for 2"):
        lib.add_links([3, 4], [7, 8], [8, 9], [1.0])
    with pytest.raises(ValueError, match="heads"):
        lib.add_links([3], [7], [2 ** 31], [1.0])
    assert not any(lib.has_node(n) for n in (7, 8, 9))  # nothing of the refused calls
    lib.add_links([], [], [], [])


def grid(lib, side):
    tails, heads, lengths = [], [], []
    rnd = random.Random(side)
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            for m in ([n + 1] if c + 1 < side else []) + ([n + side] if r + 1 < side else []):
                tails.append(n), heads.append(m)
                lengths.append(float(rnd.randint(1, 9)))
    networks.add_big(lib, tails, heads, lengths, viapath.BOTH_WAYS)
    return side * side


@pytest.mark.skipif(not hasattr(os, "fork"), reason="no os.fork here")
def test_fork_while_another_thread_is_inside_matrix():
    lib = viapath.Library()
    nodes = grid(lib, 120)
    # Calls of some 0.03 s, one after another: the child tells whether the
    # fork fell inside one (its copy of the counters is the moment of the
    # fork), and the parent forks again when it fell between two.
    sources, targets = list(range(1, nodes + 1, 300)), list(range(1, nodes + 1, 50))
    inside, done = threading.Event(), threading.Event()
    calls = [0, 0]  # started, finished

    def busy():
        inside.set()
        while not done.is_set():
            calls[0] += 1
            lib.matrix(sources, targets, threads=1)
            calls[1] += 1

    worker = threading.Thread(target=busy, daemon=True)
    worker.start()
    inside.wait()
    status, between = None, 0
    while between < 20:
        # Fork while the worker holds the object's lock, inside the library.
        deadline = time.monotonic() + 10
        while not lib._lock.held():
            assert time.monotonic() < deadline, "the worker never held the lock"
            time.sleep(0.001)
        pid = os.fork()
        if pid == 0:  # the child: only this thread; every call must work
            code = 1
            try:
                if calls[0] == calls[1]:
                    os._exit(3)  # between two calls: not the case under test
                lib.add_link(10 ** 6, 1, 10 ** 6, 1.0)
                cells = lib.matrix([1], [10 ** 6, 2])
                routed = lib.route(1, 10 ** 6) == [1, 10 ** 6]
                code = 0 if float(cells[0][0]) == 1.0 and routed else 2
            finally:
                os._exit(code)
        status = None
        deadline = time.monotonic() + 30
        while status is None and time.monotonic() < deadline:
            finished, code = os.waitpid(pid, os.WNOHANG)
            status = code if finished else None
            time.sleep(0.001)
        if status is None:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            break
        if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 3):
            break
        between += 1
    done.set()
    worker.join(60)
    assert status is not None, "the child hung"
    assert between < 20, "no fork fell inside a call"
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status
