"""Helpers for the end-to-end tests of the viapath command.

The tests run the built tool (path in VIAPATH_TOOL) on small fixtures they
write themselves and on the real networks in tests/data (VIAPATH_DATA),
and check its output against facts computed here independently: counts read
straight from the source files, and a plain Dijkstra in float32 arithmetic.
That Dijkstra is written twice: in Python below, and compiled from
reference/dijkstra.c (the build names it in VIAPATH_REFERENCE), which answers
the same questions in the same order in a fraction of the time; the tests run
by hand without it use the Python one. test_reference.py holds them together.
"""
import array
import atexit
import ctypes
import heapq
import itertools
import json
import operator
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import weakref

TOOL = os.environ.get("VIAPATH_TOOL", "viapath")
DATA = os.environ.get("VIAPATH_DATA", os.path.join(os.path.dirname(__file__), "../../tests/data"))
SKIP = 77  # ctest SKIP_RETURN_CODE

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def finish():
    if failures:
        print("%d check(s) failed" % len(failures), file=sys.stderr)
        sys.exit(1)
    print("all checks passed")


def run(*args, stdin=None, timeout=600):
    """Runs the tool; returns (status, stdout, stderr)."""
    p = subprocess.run([TOOL] + [str(a) for a in args], input=stdin, capture_output=True, timeout=timeout)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def run_json(*args):
    status, out, err = run(*args, "--json")
    if status != 0:
        raise AssertionError("viapath %s failed (%d): %s" % (" ".join(map(str, args)), status, err))
    return json.loads(out)


def workdir():
    """A temporary directory, removed when the test ends, also on failure."""
    path = tempfile.mkdtemp(prefix="viapath-tool-test-")
    atexit.register(shutil.rmtree, path, True)
    return path


def write(path, text):
    with open(path, "w" if isinstance(text, str) else "wb") as f:
        f.write(text)
    return path


_FLOAT = struct.Struct("<f")


def f32(x):
    return _FLOAT.unpack(_FLOAT.pack(x))[0]


def header_float(name):
    """A float constant of the library's header, as a C host reads it."""
    header = os.path.join(os.path.dirname(__file__), "../../include/viapath.h")
    with open(header, encoding="utf-8") as f:
        found = re.search(r"^#define\s+%s\s+([0-9.e+-]+)f\b" % name, f.read(), re.MULTILINE)
    return f32(float(found.group(1)))


UNREACHED = header_float("VIAPATH_UNREACHED")


_RECORD = struct.Struct("<iiidi")


def read_topo(path):
    """(node_count, link_count, [(link_id, a, b, length, direction)])."""
    with open(path, "rb") as f:
        data = f.read()
    nodes, links = struct.unpack_from("<ii", data, 0)
    if links <= 0:
        return nodes, links, []
    end = 8 + _RECORD.size * links
    if len(data) < end:
        raise struct.error("%s: %d links need %d bytes, the file has %d"
                           % (path, links, end, len(data)))
    return nodes, links, list(_RECORD.iter_unpack(memoryview(data)[8:end]))


def write_topo(path, records, nodes=None, links=None, tail=b""):
    body = b"".join(itertools.starmap(_RECORD.pack, records))
    if nodes is None:
        nodes = len({n for r in records for n in (r[1], r[2])})
    header = struct.pack("<ii", nodes, len(records) if links is None else links)
    return write(path, header + body + tail)


def arcs_of(records):
    """Travel arcs (from, to, float length, link id) in insertion order."""
    arcs = []
    add = arcs.append
    travelled = [r for r in records if r[4] in (1, 0, -1)]
    for (link_id, a, b, _, d), length in zip(travelled, f32_all([r[3] for r in travelled])):
        if d != -1:
            add((a, b, length, link_id))
        if d != 1:
            add((b, a, length, link_id))
    return arcs


def derived(records, kind, make):
    """What `make(records)` gives, made once per records list and kind: the
    tests ask many questions of one large network. A list that has grown since
    is made anew."""
    key = (id(records), kind)
    held = _derived.get(key)
    if held is None or held[0] is not records or held[1] != len(records):
        held = _derived[key] = (records, len(records), make(records))
    return held[2]


_derived = {}


def f32_all(values):
    """f32 of each value, in one pack (the large networks have a million)."""
    form = "<%df" % len(values)
    return struct.unpack(form, struct.pack(form, *values))


def adjacency(records):
    """{node: [(next node, float length)]}, the arcs of arcs_of in their order."""
    travelled = [r for r in records if r[4] in (1, 0, -1)]
    adj = {n: [] for r in travelled for n in (r[1], r[2])}
    for (_, a, b, _, d), length in zip(travelled, f32_all([r[3] for r in travelled])):
        if d != -1:
            adj[a].append((b, length))
        if d != 1:
            adj[b].append((a, length))
    return adj


def dijkstra(records, source, until=None):
    """Float32 distances from source: {node: distance}; unreached nodes absent.
    With `until`, the search may stop once every node as near as that one is
    settled (a route's nodes are): the dict then holds those, all final. The
    result is shared between calls: do not change it."""
    by_source = derived(records, "dijkstra", lambda _: {})
    search = by_source.get(source)
    if search is None:
        graph = derived(records, "compiled graph", _CompiledGraph.of) if _COMPILED else None
        if graph and type(source) is int:
            start = graph.index(source)
            # A node no arc leaves or enters is reached from itself alone.
            search = _CompiledSearch(graph, start) if start >= 0 else _Dijkstra({}, source)
        else:
            search = _Dijkstra(derived(records, "adjacency", adjacency), source)
        by_source[source] = search
    return search.settle(until)


class _Dijkstra:
    """A search from one source that goes on from where an earlier question left it."""

    def __init__(self, adj, source):
        self.adj, self.heap, self.dist, self.settled = adj, [(0.0, source)], {source: 0.0}, {}

    def settle(self, until):
        heap, dist, settled, adj = self.heap, self.dist, self.settled, self.adj
        pack, unpack, pop, push = _FLOAT.pack, _FLOAT.unpack, heapq.heappop, heapq.heappush
        while heap:
            if until in settled and heap[0][0] > settled[until]:
                break
            d, v = pop(heap)
            if v in settled:
                continue
            settled[v] = d
            for w, length in adj.get(v, ()):
                if length < 0 or length != length:
                    continue
                c = unpack(pack(d + length))[0]  # f32, inline: this loop is the tests' hot spot
                if c < UNREACHED and c < dist.get(w, UNREACHED):
                    dist[w] = c
                    push(heap, (c, w))
        return settled


def _load_compiled(path):
    """The compiled search of tests/reference (path in VIAPATH_REFERENCE), or
    None: run by hand, the tests use the Python search above."""
    if not path:
        return None
    lib = ctypes.CDLL(path)
    i64, p = ctypes.c_int64, ctypes.c_void_p
    for name, result, args in [
            ("reference_graph_new", p, [i64, p, p, p, p, ctypes.c_float]),
            ("reference_graph_free", None, [p]),
            ("reference_node_index", i64, [p, i64]),
            ("reference_search_new", p, [p, i64]),
            ("reference_search_free", None, [p]),
            ("reference_search_settle", i64, [p, i64]),
            ("reference_search_settled", None, [p, i64, i64, p, p])]:
        function = getattr(lib, name)
        function.restype, function.argtypes = result, args
    return lib


_COMPILED = _load_compiled(os.environ.get("VIAPATH_REFERENCE"))


class _CompiledGraph:
    """The travel arcs of a records list, held by the compiled search."""

    @staticmethod
    def of(records):
        """The graph, or None for records it cannot hold (ids or directions
        that are not 64-bit integers, lengths beyond float): the Python search
        takes those."""
        column = lambda k: map(operator.itemgetter(k), records)
        try:
            a, b, d = (array.array("q", column(k)) for k in (1, 2, 4))
            lengths = struct.pack("<%df" % len(records), *column(3))
        except (TypeError, OverflowError, struct.error):
            return None
        return _CompiledGraph(len(records), a, b, lengths, d)

    def __init__(self, links, a, b, lengths, d):
        self.handle = _COMPILED.reference_graph_new(links, a.buffer_info()[0], b.buffer_info()[0],
                                                    lengths, d.buffer_info()[0], UNREACHED)
        if not self.handle:
            raise MemoryError("the compiled reference search has no memory for the network")
        weakref.finalize(self, _COMPILED.reference_graph_free, self.handle)

    def index(self, node):
        """The compiled search's number of an int node, -1 where no arc touches it."""
        fits = -2 ** 63 <= node < 2 ** 63
        return _COMPILED.reference_node_index(self.handle, node) if fits else -1


class _CompiledSearch:
    """_Dijkstra's questions, answered by the compiled search."""

    def __init__(self, graph, start):
        self.graph, self.settled = graph, {}
        self.handle = _COMPILED.reference_search_new(graph.handle, start)
        if not self.handle:
            raise MemoryError("the compiled reference search has no memory for a search")
        weakref.finalize(self, _COMPILED.reference_search_free, self.handle)

    def settle(self, until):
        stop = -1 if until is None or type(until) is not int else self.graph.index(until)
        count = _COMPILED.reference_search_settle(self.handle, stop)
        if count == -2:
            raise OverflowError("float too large to pack with f format")
        if count < 0:
            raise MemoryError("the compiled reference search ran out of memory")
        known = len(self.settled)
        if count > known:
            new = count - known
            nodes, distances = (ctypes.c_int64 * new)(), (ctypes.c_float * new)()
            _COMPILED.reference_search_settled(self.handle, known, count, nodes, distances)
            self.settled.update(zip(nodes[:], distances[:]))
        return self.settled


def grid_csv(side, path):
    """A side x side grid of two-way streets with varied lengths."""
    lines = ["link_id,node_a,node_b,length,direction"]
    k = 1
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            if c + 1 < side:
                lines.append("%d,%d,%d,%d,0" % (k, n, n + 1, 10 + (r * 7 + c * 3) % 9))
                k += 1
            if r + 1 < side:
                lines.append("%d,%d,%d,%d,0" % (k, n, n + side, 10 + (r * 5 + c * 11) % 13))
                k += 1
    return write(path, "\n".join(lines) + "\n")
