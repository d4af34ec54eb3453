"""Contraction hierarchies over a Network: prepared once, then exact distances,
routes and matrices hundreds of times faster than the searches of the nine
functions. The library's viapath_hierarchy_* calls; ctypes releases the GIL
for each of them."""
import ctypes

from . import _args, _bulk, _errors, _table

_h, _net = ctypes.c_void_p, ctypes.c_void_p
_i, _i32, _d = ctypes.c_int, ctypes.c_int32, ctypes.c_double
_p32, _pd = ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_double)
FUNCTIONS = [
    ("viapath_hierarchy_build", _i, [_net, _i, _table.PROGRESS_FN, ctypes.c_void_p,
                                     ctypes.POINTER(_h)]),
    ("viapath_hierarchy_destroy", None, [_h]),
    ("viapath_hierarchy_save", _i, [_h, ctypes.c_char_p]),
    ("viapath_hierarchy_load", _i, [_net, ctypes.c_char_p, ctypes.POINTER(_h)]),
    ("viapath_hierarchy_distance", _i, [_h, _i32, _i32, _pd]),
    ("viapath_hierarchy_route", _i, [_h, _i32, _i32, _pd, _p32, _p32, _i32, _p32]),
    ("viapath_hierarchy_one_to_many", _i, [_h, _i32, _p32, _i32, _pd]),
    ("viapath_hierarchy_matrix", _i, [_h, _p32, _i32, _p32, _i32, _i, _pd]),
    ("viapath_hierarchy_matches_stp", _i, [_h]),
]
MORE_ROOM = 2


def functions(dll):
    """The hierarchy calls of dll by name, or None when it has not all of them."""
    found = {}
    for name, restype, argtypes in FUNCTIONS:
        fn = getattr(dll, name, None)
        if fn is None:
            return None
        fn.restype, fn.argtypes = restype, argtypes
        found[name] = fn
    return found


class Hierarchy:
    """A contraction hierarchy of one Network, made by Network.prepare() or
    Network.load_hierarchy(). Distances are exact: the shortest sums of the
    stored float32 lengths without rounding, as Python floats (stp's float32
    sums equal them whenever matches_stp is true). Any number of threads may
    query one hierarchy at once; a change to the network (add_link, load, ...)
    waits until the queries under way are done, and from then on every call
    raises viapath.Stale: prepare again."""

    _handle = None

    def __init__(self, network, handle, fns):
        self._network, self._handle, self._fns = network, handle, fns

    def __del__(self):
        handle, self._handle = self._handle, None
        if handle:
            self._fns["viapath_hierarchy_destroy"](handle)

    def _run(self, name, *args):
        # Shared: queries of any number of threads run at once (ctypes lets
        # go of the GIL), while a change to the network waits for them all.
        with self._network._lock.shared():
            status = self._fns[name](self._handle, *args)
            if status < 0:
                raise self._network._failure(status, name)
            return status

    @property
    def matches_stp(self):
        """True when stp's float32 distances on this network are exact, so that
        they equal this hierarchy's bit for bit."""
        return self._run("viapath_hierarchy_matches_stp") == 1

    def save(self, path):
        """Writes the hierarchy to a file, with a fingerprint of its network."""
        self._run("viapath_hierarchy_save", _args.encode_path(path))

    def distance(self, a, b):
        """The shortest distance from a to b; inf when b is not reached.
        KeyError for a node that is not in the network."""
        a, b = _args.int32(a, "a"), _args.int32(b, "b")
        d = ctypes.c_double()
        self._checked_nodes("viapath_hierarchy_distance", (a, b), a, b, ctypes.byref(d))
        return d.value

    def _checked_nodes(self, name, nodes, *args):
        try:
            return self._run(name, *args)
        except KeyError:
            missing = next((n for n in nodes if not self._network.has_node(n)), None)
            if missing is None:
                raise
            raise KeyError(missing) from None

    def _route(self, a, b):
        a, b = _args.int32(a, "a"), _args.int32(b, "b")
        count = ctypes.c_int32()
        capacity = 64
        while True:
            nodes = (ctypes.c_int32 * capacity)()
            links = (ctypes.c_int32 * max(capacity - 1, 1))()
            status = self._checked_nodes("viapath_hierarchy_route", (a, b), a, b, None, nodes,
                                         links, capacity, ctypes.byref(count))
            if status != MORE_ROOM:
                n = count.value
                return (list(nodes[:n]), list(links[:max(n - 1, 0)])) if n else None
            capacity = count.value

    def route(self, a, b):
        """Nodes of a shortest route from a to b, [a, ..., b]; None when b is
        not reached. Among equally short routes, one of them."""
        found = self._route(a, b)
        return None if found is None else found[0]

    def route_links(self, a, b):
        """Ids of the links of the route that route(a, b) gives; None when b is
        not reached."""
        found = self._route(a, b)
        return None if found is None else found[1]

    def distances(self, source, targets):
        """Distances from source to each target: a float64 numpy array (a list
        without numpy), inf where not reached."""
        source = _args.int32(source, "source")
        dst = _bulk.id_array(targets, "targets")
        out, cells = _bulk.double_buffer(1, len(dst))
        self._checked_nodes("viapath_hierarchy_one_to_many", [source] + list(dst), source, dst,
                            len(dst), cells)
        return _bulk.matrix_result(out, 1, len(dst))[0]

    def matrix(self, sources, targets, threads=0):
        """Distances from every source to every target on `threads` threads (0:
        the library's default): a float64 numpy array of shape
        (len(sources), len(targets)), a list of row lists without numpy; inf
        where a target is not reached."""
        src = _bulk.id_array(sources, "sources")
        dst = _bulk.id_array(targets, "targets")
        threads = _args.count(threads, "threads")
        out, cells = _bulk.double_buffer(len(src), len(dst))
        self._checked_nodes("viapath_hierarchy_matrix", list(src) + list(dst), src, len(src), dst,
                            len(dst), threads, cells)
        return _bulk.matrix_result(out, len(src), len(dst))


def build(network, fns, threads, progress):
    threads = _args.count(threads, "threads")
    if progress is not None and not callable(progress):
        raise TypeError("progress must be callable or None, not %s" % type(progress).__name__)
    watch = _table._Progress(progress) if progress is not None else None
    handle = _h()
    with network._lock:
        network._lock.busy = "prepare"
        try:
            status = fns["viapath_hierarchy_build"](
                network._net, threads, watch.function if watch else _table.PROGRESS_FN(), None,
                ctypes.byref(handle))
        finally:
            network._lock.busy = None
        failure = network._failure(status, "viapath_hierarchy_build") if status else None
    if watch is not None and watch.error is not None:
        error, watch.error = watch.error, None
        raise error
    if status == _errors.E_CANCELLED and watch is not None and watch.stopped_at:
        done, total = watch.stopped_at
        raise _errors.Cancelled("the progress callback stopped prepare() after %d of %d nodes"
                                % (done, total), done, total)
    if failure is not None:
        raise failure
    return Hierarchy(network, handle.value, fns)


def load(network, fns, path):
    handle = _h()
    encoded = _args.encode_path(path)
    with network._lock:
        status = fns["viapath_hierarchy_load"](network._net, encoded, ctypes.byref(handle))
        if status:
            raise network._failure(status, "viapath_hierarchy_load")
    return Hierarchy(network, handle.value, fns)

