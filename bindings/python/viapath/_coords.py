"""Node coordinates and snapping: the arrays handed to the library in one call,
and its statuses as exceptions."""
import ctypes
import os

from . import _args, _bulk, _errors, _files

PLANAR, LONLAT = 0, 1


def coords_path(topology_path):
    """The coordinates file kept beside a topology file: X.topo -> X.coords,
    any other name NAME -> NAME.coords."""
    path = os.fspath(topology_path)
    suffix = b".topo" if isinstance(path, bytes) else ".topo"
    stem = path[:-len(suffix)] if path.endswith(suffix) else path
    return stem + (b".coords" if isinstance(path, bytes) else ".coords")


def set_coords(lib, ids, xs, ys, kind):
    fn = lib._extended("viapath_set_coords", "set_coords")
    kind = _args.choice(kind, "kind", (PLANAR, LONLAT), "viapath.PLANAR (0) or viapath.LONLAT (1)")
    nodes = _bulk.id_array(ids, "ids")
    x = _bulk.double_array(xs, "xs", len(nodes))
    y = _bulk.double_array(ys, "ys", len(nodes))
    with lib._lock:
        lib._status(fn(nodes, x, y, len(nodes), kind), "viapath_set_coords")


def load_coords(lib, path):
    fn = lib._extended("viapath_load_coords", "load_coords")
    encoded = _args.encode_path(path)
    _files.check_readable(path, "coordinates file")
    with lib._lock:
        lib._status(fn(encoded), "viapath_load_coords")


def node_coords(lib, node):
    fn = lib._extended("viapath_node_coords", "node_coords")
    node = _args.int32(node, "node")
    x, y = ctypes.c_double(), ctypes.c_double()
    with lib._lock:
        status = fn(node, ctypes.byref(x), ctypes.byref(y))
        if status == _errors.E_NO_NODE:
            raise KeyError(node)
        lib._status(status, "viapath_node_coords")
    return x.value, y.value


def nearest(lib, x, y):
    fn = lib._extended("viapath_nearest_node", "nearest")
    x, y = _args.real(x, "x"), _args.real(y, "y")
    node, distance = ctypes.c_int32(), ctypes.c_double()
    with lib._lock:
        lib._status(fn(x, y, ctypes.byref(node), ctypes.byref(distance)), "viapath_nearest_node")
    return node.value, distance.value
