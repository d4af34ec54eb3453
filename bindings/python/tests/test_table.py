"""The table export without the dialog: SaveStpFile's bytes, checked against a
hand-worked table and an independent search; a progress callback that stops
after k rows, one that raises, one that calls back into the library."""
import os
import shutil
import struct
import sys
import threading
import time

import pytest

import networks
import viapath
from together import WAIT

LINKS = networks.random_links(31, nodes=40, links=150)
NODES = networks.nodes_of(LINKS)


def read(path):
    with open(path, "rb") as f:
        return f.read()


@pytest.mark.parametrize("mode, expected", [
    (viapath.PREDECESSORS, struct.pack("<4i", 1, 1, -1, 2)),
    (viapath.DISTANCES, struct.pack("<4d", 0.0, 2.5, viapath.UNREACHED, 0.0)),
])
def test_a_hand_worked_table(lib, tmp_path, mode, expected):
    lib.add_link(7, 1, 2, 2.5)
    lib.save_table(tmp_path / "t.stp", mode)
    assert read(tmp_path / "t.stp") == expected


def independent_table():
    """The table from an independent search: distances exactly, and for mode 0
    the rule every predecessor must meet (ties leave the choice open)."""
    arcs = {}
    for _, a, b, length, direction in LINKS:
        for x, y in ([(a, b)] if direction >= 0 else []) + ([(b, a)] if direction <= 0 else []):
            arcs.setdefault((x, y), []).append(length)
    return arcs, {s: networks.dijkstra(LINKS, s) for s in NODES}


def check_against_independent_search(data, mode):
    n = len(NODES)
    arcs, best = independent_table()
    cells = struct.unpack("<%d%s" % (n * n, "i" if mode == 0 else "d"), data)
    for r, s in enumerate(NODES):
        row = cells[r * n:(r + 1) * n]
        for node, cell in zip(NODES, row):
            if mode == 1:
                assert cell == best[s].get(node, viapath.UNREACHED), (s, node)
            elif node == s:
                assert cell == s
            elif node not in best[s]:
                assert cell == -1, (s, node)
            else:  # some link cell -> node closes the shortest distance exactly
                assert best[s][cell] + min(arcs[(cell, node)]) == best[s][node], (s, node, cell)


@pytest.mark.parametrize("mode", [viapath.PREDECESSORS, viapath.DISTANCES])
def test_the_same_bytes_as_save_stp_file(lib, tmp_path, mode):
    networks.build(lib, LINKS)
    reference = tmp_path / "reference.stp"
    assert lib.SaveStpFile(str(reference), mode)
    expected = read(reference)
    assert len(expected) == (4 if mode == 0 else 8) * len(NODES) ** 2
    check_against_independent_search(expected, mode)
    for threads in (0, 1, 3):
        calls = []
        lib.save_table(tmp_path / "out.stp", mode, threads=threads,
                       progress=lambda done, total: calls.append((done, total, threading.get_ident())))
        assert read(tmp_path / "out.stp") == expected, threads
        me = threading.get_ident()
        assert calls == [(r, len(NODES), me) for r in range(1, len(NODES) + 1)]
    lib.save_table(str(tmp_path / "quiet.stp"), mode)
    assert read(tmp_path / "quiet.stp") == expected


def open_descriptors_of(path):
    if not os.path.isdir("/proc/self/fd"):
        return None
    found = []
    for fd in os.listdir("/proc/self/fd"):
        try:
            if os.path.realpath(os.readlink(os.path.join("/proc/self/fd", fd))) == os.path.realpath(path):
                found.append(fd)
        except OSError:
            pass
    return found


class Stop(Exception):
    pass


@pytest.mark.parametrize("k", [1, 17, len(NODES)])
@pytest.mark.parametrize("threads", [1, 4])
@pytest.mark.parametrize("how", ["false", "zero", "raise", "interrupt"])
def test_a_callback_stops_after_k_rows(lib, tmp_path, k, threads, how):
    networks.build(lib, LINKS)
    full = tmp_path / "full.stp"
    lib.save_table(full, viapath.DISTANCES)
    row = 8 * len(NODES)
    raised = {"raise": Stop("stop here"), "interrupt": KeyboardInterrupt()}.get(how)
    calls = []

    def progress(done, total):
        calls.append(done)
        if done < k:
            return True if done % 2 else None  # both go on
        if raised is not None:
            raise raised
        return {"false": False, "zero": 0}[how]

    out = tmp_path / "part.stp"
    expected_type = type(raised) if raised is not None else viapath.Cancelled
    with pytest.raises(expected_type) as stopped:
        lib.save_table(out, viapath.DISTANCES, threads=threads, progress=progress)
    if raised is not None:
        assert stopped.value is raised  # the very exception, not a copy or a wrapper
        assert any(entry.name == "progress" for entry in stopped.traceback)
    else:
        assert (stopped.value.rows_done, stopped.value.rows_total) == (k, len(NODES))
    assert calls == list(range(1, k + 1))
    assert read(out) == read(full)[:k * row]  # whole rows only
    assert open_descriptors_of(out) in (None, [])  # the file was closed
    assert lib.route(NODES[0], NODES[0]) == [NODES[0]]  # the library is usable again


def test_the_callback_cannot_call_into_the_library(lib, tmp_path):
    networks.build(lib, LINKS)
    with pytest.raises(RuntimeError, match="save_table"):
        lib.save_table(tmp_path / "t.stp", 0, progress=lambda done, total: lib.route(1, 2))
    assert os.path.getsize(tmp_path / "t.stp") == 4 * len(NODES)  # stopped after the first row
    # Objects over the default network share it, and its guard (a copy of the
    # library file of its own: a default network that no other test fills).
    copy = tmp_path / os.path.basename(lib.path)
    shutil.copyfile(lib.path, copy)
    shared, other = viapath.Library(copy, shared=True), viapath.Library(copy, shared=True)
    networks.build(shared, LINKS)
    with pytest.raises(RuntimeError, match="save_table"):
        shared.save_table(tmp_path / "s.stp", 0, progress=lambda done, total: other.has_node(1))
    assert os.path.getsize(tmp_path / "s.stp") == 4 * len(NODES)
    # A network of its own is another network: served from the callback.
    own, seen = viapath.Library(lib.path), []
    lib.save_table(tmp_path / "t.stp", 0, progress=lambda done, total: seen.append(own.has_node(1)))
    assert os.path.getsize(tmp_path / "t.stp") == 4 * len(NODES) ** 2
    assert seen == [False] * len(NODES)


def test_another_thread_waits_for_the_export(lib, tmp_path):
    networks.build(lib, LINKS)
    started, answers = threading.Event(), []
    waiter = threading.Thread(target=lambda: (started.wait(), answers.append(lib.route_length(
        NODES[0], NODES[0]))))
    waiter.start()

    def progress(done, total):
        if not started.is_set():
            started.set()
            # Until it waits on the lock (or wrongly got in); in there, only the
            # export's release lets it go on.
            deadline = time.monotonic() + WAIT
            while lib._lock._writers_waiting == 0 and not answers:
                assert time.monotonic() < deadline, "the other thread never waited for the lock"
                time.sleep(0.001)
        assert not answers, "another thread got in while the export ran"

    lib.save_table(tmp_path / "t.stp", 1, progress=progress)
    waiter.join()
    assert answers == [0.0]


def test_failures_to_write_raise_os_error_with_the_reason(lib, tmp_path):
    lib.add_link(7, 1, 2, 2.5)
    missing = tmp_path / "no-such-folder" / "t.stp"
    with pytest.raises(OSError, match="cannot create .*no-such-folder.*No such file or directory"):
        lib.save_table(missing, 1)
    if sys.platform.startswith("linux") and os.path.exists("/dev/full"):
        with pytest.raises(OSError, match="cannot write /dev/full: No space left on device"):
            lib.save_table("/dev/full", 1, progress=lambda done, total: None)


@pytest.mark.parametrize("args, kwargs, error, match", [
    ((2,), {}, ValueError, "mode"),
    ((-1,), {}, ValueError, "mode"),
    ((65536,), {}, ValueError, "mode"),  # SaveStpFile would take it as mode 0
    ((2 ** 32 + 1,), {}, ValueError, "mode"),
    (("1",), {}, TypeError, "mode"),
    ((0,), {"threads": -1}, ValueError, "threads"),
    ((0,), {"threads": 2 ** 31}, ValueError, "threads"),
    ((0,), {"progress": 5}, TypeError, "progress"),
])
def test_argument_errors(lib, tmp_path, args, kwargs, error, match):
    lib.add_link(7, 1, 2, 2.5)
    with pytest.raises(error, match=match):
        lib.save_table(tmp_path / "t.stp", *args, **kwargs)
    assert not os.path.exists(tmp_path / "t.stp")
    with pytest.raises(ValueError, match="NUL"):
        lib.save_table("t\0.stp", 0)
