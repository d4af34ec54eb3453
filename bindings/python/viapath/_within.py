"""Network.within: the nodes within a distance of a node, from the library's
search stopped at the limit (viapath_within)."""
import ctypes

from . import _args, _bulk, _errors

MORE_ROOM = 2  # VIAPATH_MORE_ROOM: the arrays were too small, the count says how many


def within(net, a, limit, nodes=None):
    """(nodes, distances) of every node whose shortest distance from `a` is at
    most `limit`, nearest first (stp's order: by distance, equal distances in
    the order the search reached them): an int32 and a float32 numpy array
    (lists without numpy). The distances are the library's, bit for bit
    those of `route` and `distances`. `nodes`: keep only these ids (each must
    be in the network). KeyError for an unknown `a`, ValueError for a
    negative or NaN limit; +inf gives every node `a` reaches."""
    call = net._extended("viapath_within", "within")
    a, limit = _args.int32(a, "a"), _args.real(limit, "limit")
    wanted = None if nodes is None else [_args.int32(n, "node") for n in nodes]
    count = ctypes.c_int32()
    room = 1024
    with net._lock.shared():  # a query: beside matrices and other readers
        if wanted is not None:
            missing = next((n for n in wanted if not net.has_node(n)), None)
            if missing is not None:
                raise KeyError(missing)
        while True:
            found = (ctypes.c_int32 * room)()
            distances = (ctypes.c_float * room)()
            status = call(a, limit, found, distances, None, None, room, ctypes.byref(count))
            if status != MORE_ROOM:
                break
            room = count.value
        if status == _errors.E_NO_NODE:
            raise KeyError(a)
        net._status(status, "within")
    n = count.value
    numpy = _bulk.numpy_module()
    if numpy is not None:
        ids = numpy.ctypeslib.as_array(found)[:n].copy()
        dist = numpy.ctypeslib.as_array(distances)[:n].copy()
        if wanted is not None:
            keep = numpy.isin(ids, numpy.array(wanted, dtype=numpy.int32))
            ids, dist = ids[keep], dist[keep]
        return ids, dist
    ids, dist = found[:n], distances[:n]
    if wanted is not None:
        keep = set(wanted)
        pairs = [(i, d) for i, d in zip(ids, dist) if i in keep]
        ids, dist = [i for i, _ in pairs], [d for _, d in pairs]
    return ids, dist
