"""The Library class: the nine functions one to one, and helpers over them."""
import ctypes
import os
import struct

from . import _args, _bulk, _coords, _errors, _files, _find, _geojson, _hierarchy, _locks, _table
from ._errors import ExtensionMissing

# The named values of include/viapath.h, which a Python package cannot
# include (tests/test_header_values.py holds the two together).
FORWARD, BACKWARD, BOTH_WAYS = 1, -1, 0  # VIAPATH_FORWARD, _BACKWARD, _BOTH_WAYS
FORWARD_SEARCH, REVERSE_SEARCH, VIA_LIST = 1, -1, 0  # the modes of pi and pv
# VIAPATH_UNREACHED: the distance of a node the last search did not reach.
UNREACHED = struct.unpack("<f", struct.pack("<f", 1e38))[0]

_b, _i, _d, _s = ctypes.c_ubyte, ctypes.c_int, ctypes.c_double, ctypes.c_char_p
_i32, _p32, _pd = ctypes.c_int32, ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_double)
_net = ctypes.c_void_p
_NINE = [
    ("InsLink", _b, [_i, _i, _i, _d, _i]), ("stp", _b, [_i]), ("stps", _b, [_i, _i]),
    ("pi", _i, [_i, _i]), ("pv", _d, [_i, _i]), ("LinkID", _i, [_i, _i, _i]),
    ("PosToID", _i, [_d, _d]), ("ReadTopoFile", _b, [_s]), ("SaveStpFile", _b, [_s, _i])]
# The nine on a network handle: the same arguments after the handle.
_NINE_ON_NETWORK = {
    "InsLink": "viapath_net_ins_link", "stp": "viapath_net_stp", "stps": "viapath_net_stps",
    "pi": "viapath_net_pi", "pv": "viapath_net_pv", "LinkID": "viapath_net_link_id",
    "PosToID": "viapath_net_pos_to_id", "ReadTopoFile": "viapath_net_read_topo_file",
    "SaveStpFile": "viapath_net_save_stp_file"}
_EXTENDED = [
    ("viapath_version", _s, []), ("viapath_last_error", _s, []),
    ("viapath_has_node", _i, [_i32]), ("viapath_tree_link", _i, [_i32, _p32]),
    ("viapath_default_threads", _i, []),
    ("viapath_matrix", _i, [_p32, _i32, _p32, _i32, _i, ctypes.POINTER(ctypes.c_float)]),
    ("viapath_save_table", _i, [_s, _i, _i, _table.PROGRESS_FN, ctypes.c_void_p]),
    ("viapath_set_coords", _i, [_p32, _pd, _pd, _i32, _i]), ("viapath_load_coords", _i, [_s]),
    ("viapath_node_coords", _i, [_i32, _pd, _pd]), ("viapath_nearest_node", _i, [_d, _d, _p32, _pd]),
    ("viapath_within", _i, [_i32, _d, _p32, ctypes.POINTER(ctypes.c_float), _p32, _p32, _i32,
                            _p32])]
# Calls of no network: the same in every form.
_NO_NETWORK = ("viapath_version", "viapath_last_error", "viapath_default_threads")
_HANDLES = [
    ("viapath_network_create", _net, []), ("viapath_network_destroy", None, [_net]),
    ("viapath_default_network", _net, []),
    ("viapath_network_add_links", _i, [_net, _p32, _p32, _p32, _pd, _p32, _i32])]


def _function(dll, name, restype, argtypes):
    fn = getattr(dll, name, None)
    if fn is not None:
        fn.restype, fn.argtypes = restype, argtypes
    return fn


def _on(handle, fn):
    """fn with the network handle as its first argument."""
    return lambda *args: fn(handle, *args)


class Library:
    """The library with a network: one of the object's own (a network handle
    of the extended interface), or with shared=True the library's default
    network, the one of the nine functions, shared with every other user of
    the loaded library in this process.

    Every call, and every helper for its whole sequence of calls, holds the
    lock of the object's network (shared by all objects over the default
    network of one loaded file): alone for changes and searches, beside other
    readers for has_node, matrix and the queries of its hierarchies, which
    the library runs at once. Network is the same class."""

    _handle = None  # set before anything can fail, so __del__ never trips
    _destroy = None
    _net = None  # the network handle the calls take (the default one with shared=True)

    def __init__(self, path=None, fresh=False, shared=False):
        path = os.fspath(path) if path is not None else _find.find_library()
        _find.check_fits(path)
        try:
            # CDLL: the cdecl convention, on Windows as everywhere else. ctypes
            # releases the GIL for the length of each foreign call. One file
            # is loaded once per process, however many objects use it.
            self._dll = dll = ctypes.CDLL(path)
        except OSError as e:
            raise OSError("cannot load the viapath library %s: %s" % (path, e)) from None
        nine = {}
        for name, restype, argtypes in _NINE:
            fn = _function(dll, name, restype, argtypes)  # c_ubyte: one byte of a boolean
            if fn is None:
                raise OSError("%s is not a viapath library: it has no function %s" % (path, name))
            nine[name] = fn
        ext = {}
        for name, restype, argtypes in _EXTENDED:
            fn = _function(dll, name, restype, argtypes)
            if fn is not None:
                ext[name] = fn
        handles = {name: _function(dll, name, restype, argtypes)
                   for name, restype, argtypes in _HANDLES}
        self.path = _locks.loaded_file(dll, path)
        if None in handles.values():
            # A library of one network (the drop-in viapath.dll, or earlier
            # versions): no network of its own for anyone.
            if fresh:
                raise ExtensionMissing("%s has one network only (no network handles of the "
                                       "extended interface): Library(fresh=True) cannot have "
                                       "a network of its own; use libviapath.so 0.2 or later, "
                                       "or viapath_ext.dll" % (path,))
            self._nine, self._ext, self._add_links = nine, ext, None
            self._hierarchy_calls = None
            self._lock = _locks.lock_for(self.path)
            return
        if shared:
            handle = handles["viapath_default_network"]()
            self._lock = _locks.lock_for(self.path)
        else:
            handle = handles["viapath_network_create"]()
            if not handle:
                raise MemoryError("the library could not make a network")
            self._handle, self._destroy = handle, handles["viapath_network_destroy"]
            self._lock = _locks.NetworkLock()
        self._nine = {name: _on(handle, self._bind(dll, name, nine[name], True))
                      for name in nine}
        self._ext = {}
        for name, fn in ext.items():
            if name in _NO_NETWORK:
                self._ext[name] = fn
            else:
                on_net = self._bind(dll, "viapath_net_" + name[len("viapath_"):], fn, True)
                self._ext[name] = _on(handle, on_net)
        self._add_links = _on(handle, handles["viapath_network_add_links"])
        self._net = handle
        self._hierarchy_calls = _hierarchy.functions(dll)

    @staticmethod
    def _bind(dll, name, plain, with_handle):
        """The function `name` of dll, typed like `plain` after the handle."""
        name = _NINE_ON_NETWORK.get(name, name)
        argtypes = ([_net] if with_handle else []) + list(plain.argtypes)
        fn = _function(dll, name, plain.restype, argtypes)
        if fn is None:
            raise OSError("the viapath library has network handles but no function %s" % name)
        return fn

    def __del__(self):
        handle, self._handle = self._handle, None
        if handle and self._destroy is not None:
            self._destroy(handle)

    @property
    def shared(self):
        """True when this object uses the library's default network (the nine
        functions' own), False when it has a network of its own."""
        return self._handle is None

    def _call(self, name, *args):
        with self._lock:
            return self._nine[name](*args)

    @property
    def has_extension(self):
        """True when the library serves the extended interface (viapath_ext.h)."""
        return "viapath_tree_link" in self._ext and "viapath_matrix" in self._ext

    def _extended(self, name, helper):
        fn = self._ext.get(name)
        if fn is None:
            raise ExtensionMissing("%s needs %s of the extended interface, which %s does not "
                                   "have (use libviapath.so 0.2 or later, or viapath_ext.dll)"
                                   % (helper, name, self.path))
        return fn

    def _status(self, status, what):
        if status != _errors.OK:
            raise self._failure(status, what)

    def _failure(self, status, what):
        """The exception for a failed extended call; call it before the next
        one, which replaces the library's reason."""
        reason = self._ext["viapath_last_error"]() if "viapath_last_error" in self._ext else b""
        return _errors.status_error(status, what, reason)

    # The nine functions, one to one; integers are range-checked, since ctypes
    # would wrap them silently.
    def InsLink(self, link_id, node_a, node_b, length, direction):
        args = (_args.int32(link_id, "link_id"), _args.int32(node_a, "node_a"),
                _args.int32(node_b, "node_b"), _args.real(length, "length"),
                _args.int32(direction, "direction"))
        return self._call("InsLink", *args) == 1

    def stp(self, source):
        return self._call("stp", _args.int32(source, "source")) == 1

    def stps(self, node_a, node_b):
        return self._call("stps", _args.int32(node_a, "node_a"), _args.int32(node_b, "node_b")) == 1

    def pi(self, node, mode):
        return self._call("pi", _args.int32(node, "node"), _args.int32(mode, "mode"))

    def pv(self, node, mode):
        return self._call("pv", _args.int32(node, "node"), _args.int32(mode, "mode"))

    def LinkID(self, node_a, node_b, direction):
        return self._call("LinkID", _args.int32(node_a, "node_a"), _args.int32(node_b, "node_b"),
                          _args.int32(direction, "direction"))

    def PosToID(self, x, y):
        return self._call("PosToID", _args.real(x, "x"), _args.real(y, "y"))

    def ReadTopoFile(self, path):
        return self._call("ReadTopoFile", _args.encode_path(path)) == 1

    def SaveStpFile(self, path, mode):
        return self._call("SaveStpFile", _args.encode_path(path), _args.int32(mode, "mode")) == 1

    # Helpers. Each holds the lock for its whole sequence: another thread's
    # search between our stp and our reads would replace the tree we walk.
    def version(self):
        """The library's version string, or None for a library without the extension."""
        fn = self._ext.get("viapath_version")
        return fn().decode("ascii") if fn else None

    def has_node(self, node):
        """True when the node id is in the network (any id, 0 included)."""
        fn = self._extended("viapath_has_node", "has_node")
        node = _args.int32(node, "node")
        with self._lock.shared():
            return fn(node) == 1

    def default_threads(self):
        """The threads a matrix or table export computes on for threads=0:
        $VIAPATH_THREADS when it holds a positive count, else every core the
        process may run on but one (docs/api.md, "Threads")."""
        fn = self._extended("viapath_default_threads", "default_threads")
        with self._lock:
            return fn()

    def add_link(self, link_id, node_a, node_b, length, direction=FORWARD):
        """Adds a link; ValueError for a direction other than 1, -1 or 0."""
        if direction not in (FORWARD, BACKWARD, BOTH_WAYS):
            raise ValueError("direction must be 1, -1 or 0, not %r" % (direction,))
        if not self.InsLink(link_id, node_a, node_b, length, direction):
            raise MemoryError("the library could not store link %r" % (link_id,))

    def add_links(self, link_ids, tails, heads, lengths, directions=FORWARD):
        """Adds many links in one call, link k as add_link(link_ids[k], tails[k],
        heads[k], lengths[k], directions[k]) would (numpy arrays or sequences;
        `directions` may be one value for all). The same network as those calls
        in turn, at the speed of loading a file. ValueError (nothing added) for
        a direction other than 1, -1 or 0, an id out of the int32 range or
        arrays of different lengths."""
        ids = _bulk.id_array(link_ids, "link_ids")
        n = len(ids)
        a = _bulk.id_array(tails, "tails")
        b = _bulk.id_array(heads, "heads")
        numpy = _bulk.numpy_module()
        if isinstance(directions, int) or (numpy is not None and numpy.ndim(directions) == 0):
            directions = [int(directions)] * n
        d = _bulk.id_array(directions, "directions")
        for name, got in (("tails", a), ("heads", b), ("directions", d)):
            if len(got) != n:
                raise ValueError("%s has %d values for %d link ids" % (name, len(got), n))
        length = _bulk.double_array(lengths, "lengths", n)
        bad = next((k for k in range(n) if d[k] not in (FORWARD, BACKWARD, BOTH_WAYS)), None)
        if bad is not None:
            raise ValueError("directions[%d] must be 1, -1 or 0, not %d" % (bad, d[bad]))
        if self._add_links is None:  # a library without network handles
            with self._lock:
                for k in range(n):
                    self.add_link(ids[k], a[k], b[k], length[k], d[k])
            return
        with self._lock:
            self._status(self._add_links(ids, a, b, length, d, n), "viapath_network_add_links")

    def _hierarchies(self, helper):
        if self._hierarchy_calls is None:
            raise ExtensionMissing("%s needs the contraction hierarchies of the extended "
                                   "interface (viapath_hierarchy_build), which %s does not have"
                                   % (helper, self.path))
        return self._hierarchy_calls

    def prepare(self, threads=0, progress=None):
        """A contraction hierarchy of the network as it is now (viapath.Hierarchy:
        exact distance, route, route_links, distances and matrix, much faster
        than the searches). Built on `threads` threads (0: the library's
        default); progress(done, total) after each round of nodes, a false
        value stops it (viapath.Cancelled). Worth it from a few hundred rows of
        matrix or point-to-point queries on; a change to the network afterwards
        makes it stale (viapath.Stale)."""
        return _hierarchy.build(self, self._hierarchies("prepare"), threads, progress)

    def load_hierarchy(self, path):
        """A hierarchy saved by Hierarchy.save for this network. viapath.Stale
        when it was made for another network (or this one before a change),
        ValueError when it is no hierarchy file, OSError when it cannot be read."""
        return _hierarchy.load(self, self._hierarchies("load_hierarchy"), path)

    def load(self, path):
        """Adds every link of a topology file. FileNotFoundError, IsADirectoryError,
        PermissionError (or another OSError) when it cannot be read, ValueError when
        it is damaged, MemoryError when the library runs out of memory."""
        encoded = _args.encode_path(path)
        regular = _files.check_topology(path)
        if self.ReadTopoFile(encoded):
            return
        if regular:
            raise MemoryError("the library could not load %s, a complete topology file: out of "
                              "memory (or the file changed meanwhile)" % (os.fspath(path),))
        raise OSError("the library could not read %s (not a regular file)" % (os.fspath(path),))

    def _reach(self, node):
        d = self.pv(node, 1)
        return None if d == -1.0 else d

    def _search(self, source):
        _check_node(source)
        if not self.stp(source):
            raise KeyError(source)

    def _distance(self, node):
        _check_node(node)
        d = self._reach(node)
        if d is None:
            raise KeyError(node)
        return d

    def distances_from(self, source, nodes):
        """{node: distance} after a search from source; unreached nodes get None."""
        with self._lock:
            self._search(source)
            out = {}
            for n in nodes:
                d = self._distance(n)
                out[n] = None if d == UNREACHED else d
            return out

    def distances(self, source, nodes):
        """Distances from source to nodes, in their order: a float32 numpy array
        (a list without numpy); inf where a node is not reached."""
        with self._lock:
            self._search(source)
            found = [self._distance(n) for n in nodes]
        return _bulk.floats([float("inf") if d == UNREACHED else d for d in found])

    def predecessors(self, source, nodes):
        """Predecessor of each node on its shortest route from source (the source
        itself for the source, -1 unreached): int32 numpy array or a list."""
        with self._lock:
            self._search(source)
            found = [(self._distance(n), self.pi(n, 1)) for n in nodes]
        return _bulk.ints([-1 if d == UNREACHED else p for d, p in found])

    def route(self, a, b):
        """Nodes of the shortest route from a to b, [a, ..., b]; None when b
        cannot be reached; KeyError when a or b is not in the network."""
        _check_node(b)
        with self._lock:
            self._search(a)
            if self._distance(b) == UNREACHED:
                return None
            nodes = [b]
            seen = {b}
            while nodes[-1] != a:
                p = self.pi(nodes[-1], 1)
                if p == 0:
                    raise ValueError("the route passes node 0, which pi cannot report on")
                if p in seen:
                    raise RuntimeError("the predecessors of %r form a cycle" % (b,))
                seen.add(p)
                nodes.append(p)
            return nodes[::-1]

    def route_length(self, a, b):
        """Length of the shortest route (None when unreachable)."""
        with self._lock:
            if self.route(a, b) is None:
                return None
            return self.pv(b, 1)

    def route_links(self, a, b):
        """Ids of the links the shortest route travels (among parallel links the
        one the search took); None when b cannot be reached. Needs the extended
        interface: the nine functions cannot tell parallel links apart."""
        found = self._route_and_links(a, b)
        return None if found is None else found[1]

    def _route_and_links(self, a, b):
        # One search for both: route_geojson needs the nodes and the links.
        tree_link = self._extended("viapath_tree_link", "route_links")
        with self._lock:
            nodes = self.route(a, b)
            if nodes is None:
                return None
            links = []
            link = ctypes.c_int32()
            for n in nodes[1:]:
                if tree_link(n, ctypes.byref(link)) != 0:
                    raise RuntimeError("the library names no link into node %d of the route" % n)
                links.append(link.value)
            return nodes, links

    def route_geojson(self, a, b):
        """The shortest route as a GeoJSON Feature dict: a LineString of the
        nodes' coordinates (a Point when a == b), properties length, links and
        nodes; None when b cannot be reached. KeyError names a node of the
        route without coordinates. Meant for LONLAT coordinates: GeoJSON
        positions are [longitude, latitude]."""
        with self._lock:
            found = self._route_and_links(a, b)
            if found is None:
                return None
            nodes, links = found
            length = self.pv(b, 1)
            positions = [self.node_coords(n) for n in nodes]
        return _geojson.feature(nodes, links, length, positions)

    def via(self, a, b, top=None):
        """The via-node ranking from a to b: [(node, total), ...], best first."""
        with self._lock:
            nodes, totals = self._via(a, b, top)
            return list(zip(nodes, totals))

    def via_arrays(self, a, b, top=None):
        """The via-node ranking as (nodes, totals): int32 and float64 numpy
        arrays (lists without numpy)."""
        with self._lock:
            nodes, totals = self._via(a, b, top)
        return _bulk.ints(nodes), _bulk.doubles(totals)

    def _via(self, a, b, top):
        _check_node(a)
        _check_node(b)
        if top is not None:
            top = _args.count(top, "top")
        if not self.stps(a, b):
            raise KeyError(a if self._reach(a) is None else b)
        count = self.pi(0, 0)
        if top is not None:
            count = min(count, top)
        ks = range(1, count + 1)
        return [self.pi(0, k) for k in ks], [self.pv(0, k) for k in ks]

    def set_coords(self, ids, xs, ys, kind=_coords.PLANAR):
        """Gives nodes coordinates (replacing earlier ones of the same ids) in one
        call; `kind` (PLANAR or LONLAT, degrees) becomes the kind of all of them.
        Ids need not be in the network. ValueError (with the library's reason)
        for a coordinate that is not finite or a latitude outside [-90, 90]."""
        _coords.set_coords(self, ids, xs, ys, kind)

    def load_coords(self, path):
        """Reads a coordinates file (see coords_path for its usual name) as
        set_coords does; FileNotFoundError and the like when it cannot be read,
        ValueError when it is not a coordinates file. Nothing is loaded then."""
        _coords.load_coords(self, path)

    def node_coords(self, node):
        """(x, y) of a node; KeyError(node) when it has no coordinates."""
        return _coords.node_coords(self, node)

    def nearest(self, x, y):
        """(node, distance): the node with coordinates nearest to (x, y), the
        smaller id among equals; metres on the sphere for LONLAT.
        viapath.NoCoordinates when no node has coordinates."""
        return _coords.nearest(self, x, y)

    def save_table(self, path, mode, threads=0, progress=None):
        """Writes SaveStpFile's table (mode 0 predecessors, 1 distances; the same
        bytes) without its dialog, on `threads` threads (0: the default).
        progress(rows_done, rows_total) is called on this thread after each row:
        None or a true value goes on, a false value stops. Stopped: viapath.Cancelled
        (the file keeps whole rows); an exception raised by progress stops the
        export and is raised again here; OSError with the library's reason when
        the file cannot be written."""
        _table.save_table(self, path, mode, threads, progress)

    def position_id(self, x, y):
        """PosToID: the id of a coordinate pair, 1 for the first one seen."""
        n = self.PosToID(x, y)
        if n < 1:
            raise MemoryError("no more position ids")
        return n

    def matrix(self, sources, targets, threads=0):
        """Distances from every source to every target, computed inside the
        library on `threads` threads (0: its default) with the GIL released:
        a float32 numpy array of shape (len(sources), len(targets)), a list of
        row lists without numpy; inf where a target is not reached. KeyError
        names a node that is not in the network. Leaves the last stp as it was."""
        fn = self._extended("viapath_matrix", "matrix")
        src = _bulk.id_array(sources, "sources")
        dst = _bulk.id_array(targets, "targets")
        threads = _args.count(threads, "threads")
        out, cells = _bulk.matrix_buffer(len(src), len(dst))
        with self._lock.shared():  # matrices of several threads run at once
            status = fn(src, len(src), dst, len(dst), threads, cells)
            if status == -2:
                has = self._ext["viapath_has_node"]
                missing = next((n for n in list(src) + list(dst) if not has(n)), None)
                if missing is not None:
                    raise KeyError(missing)
            self._status(status, "viapath_matrix")
        return _bulk.matrix_result(out, len(src), len(dst))


def _check_node(n):
    n = _args.int32(n, "node")
    if n == 0:
        raise ValueError("node id 0 cannot be asked about (pi and pv reserve it for the via list)")
