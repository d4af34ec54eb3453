"""viapath from Python: a ctypes binding of the library's nine functions.

    import viapath
    lib = viapath.Library()              # finds libviapath.so / viapath.dll
    lib.add_link(1, 10, 20, 3.5)         # link 1: node 10 to node 20, one-way
    lib.add_link(2, 20, 30, 1.0, viapath.BOTH_WAYS)
    lib.route(10, 30)                    # [10, 20, 30]
    lib.via(10, 30)                      # [(30, 4.5), ...]: (node, total), best first

The library holds one network per loaded copy and only ever adds to it.
Library(fresh=True) loads a private copy of the library file, so each such
object starts with an empty network (handy in tests). Calls are serialised
with a lock: the library must never be entered from two threads at once.

Where the library is looked for: the path given, $VIAPATH_LIBRARY, the
directory of this module, the build directories of the source tree, then
the system's library path.
"""
import ctypes
import ctypes.util
import glob
import os
import shutil
import struct
import sys
import tempfile
import threading

__all__ = ["Library", "find_library", "FORWARD", "BACKWARD", "BOTH_WAYS", "UNREACHED"]

FORWARD, BACKWARD, BOTH_WAYS = 1, -1, 0
# The distance of a node the last search did not reach: 1e38 as a float.
UNREACHED = struct.unpack("<f", struct.pack("<f", 1e38))[0]

_NAME = "viapath.dll" if sys.platform == "win32" else "libviapath.so"


def find_library():
    """Path of the viapath library, or raises OSError saying where it looked."""
    here = os.path.dirname(os.path.abspath(__file__))
    candidates = []
    if os.environ.get("VIAPATH_LIBRARY"):
        candidates.append(os.environ["VIAPATH_LIBRARY"])
    candidates.append(os.path.join(here, _NAME))
    candidates += sorted(glob.glob(os.path.join(here, "..", "..", "build", "*", _NAME)))
    for path in candidates:
        if os.path.isfile(path):
            return path
    found = ctypes.util.find_library("viapath")
    if found:
        return found
    raise OSError("cannot find %s; build it (cmake --preset linux) or set VIAPATH_LIBRARY" % _NAME)


def _encode_path(path):
    # The library opens files with a narrow string: the ANSI code page on
    # Windows, the file system encoding elsewhere.
    path = os.fspath(path)
    if isinstance(path, bytes):
        return path
    return path.encode("mbcs") if sys.platform == "win32" else os.fsencode(path)


class Library:
    """One loaded copy of the library, with its one network."""

    def __init__(self, path=None, fresh=False):
        path = path or find_library()
        self._copy_dir = None
        if fresh:
            self._copy_dir = tempfile.mkdtemp(prefix="viapath-")
            copy = os.path.join(self._copy_dir, "%s-%d%s" % (os.path.splitext(_NAME)[0], id(self),
                                                            os.path.splitext(_NAME)[1]))
            shutil.copyfile(path, copy)
            path = copy
        self.path = path
        # CDLL: the cdecl convention, on Windows as everywhere else.
        dll = ctypes.CDLL(path)
        self._dll = dll
        self._lock = threading.Lock()
        b, i, d, s = ctypes.c_ubyte, ctypes.c_int, ctypes.c_double, ctypes.c_char_p
        for name, restype, argtypes in [
            ("InsLink", b, [i, i, i, d, i]), ("stp", b, [i]), ("stps", b, [i, i]),
            ("pi", i, [i, i]), ("pv", d, [i, i]), ("LinkID", i, [i, i, i]), ("PosToID", i, [d, d]),
            ("ReadTopoFile", b, [s]), ("SaveStpFile", b, [s, i])]:
            fn = getattr(dll, name)
            fn.restype = restype  # c_ubyte: only the one byte of a boolean is read
            fn.argtypes = argtypes

    def _call(self, name, *args):
        with self._lock:
            return getattr(self._dll, name)(*args)

    # The nine functions, one to one.
    def InsLink(self, link_id, node_a, node_b, length, direction):
        return self._call("InsLink", link_id, node_a, node_b, length, direction) == 1

    def stp(self, source):
        return self._call("stp", source) == 1

    def stps(self, node_a, node_b):
        return self._call("stps", node_a, node_b) == 1

    def pi(self, node, mode):
        return self._call("pi", node, mode)

    def pv(self, node, mode):
        return self._call("pv", node, mode)

    def LinkID(self, node_a, node_b, direction):
        return self._call("LinkID", node_a, node_b, direction)

    def PosToID(self, x, y):
        return self._call("PosToID", x, y)

    def ReadTopoFile(self, path):
        return self._call("ReadTopoFile", _encode_path(path)) == 1

    def SaveStpFile(self, path, mode):
        return self._call("SaveStpFile", _encode_path(path), mode) == 1

    # Pythonic helpers.
    def add_link(self, link_id, node_a, node_b, length, direction=FORWARD):
        """Adds a link; ValueError for a direction other than 1, -1 or 0."""
        if direction not in (FORWARD, BACKWARD, BOTH_WAYS):
            raise ValueError("direction must be 1, -1 or 0, not %r" % (direction,))
        if not self.InsLink(link_id, node_a, node_b, length, direction):
            raise MemoryError("the library could not store link %r" % (link_id,))

    def load(self, path):
        """Adds every link of a topology file."""
        if not os.path.isfile(path):  # the library would show its own notice
            raise FileNotFoundError(path)
        if not self.ReadTopoFile(path):
            raise ValueError("%s is damaged (shorter than its header says)" % (path,))

    def _reach(self, node):
        d = self.pv(node, 1)
        if d == -1.0:
            return None
        return d

    def distances_from(self, source, nodes):
        """{node: distance} after a search from source; unreached nodes get None."""
        _check_node(source)
        if not self.stp(source):
            raise KeyError(source)
        out = {}
        for n in nodes:
            _check_node(n)
            d = self._reach(n)
            if d is None:
                raise KeyError(n)
            out[n] = None if d == UNREACHED else d
        return out

    def route(self, a, b):
        """Nodes of the shortest route from a to b, [a, ..., b]; None when b
        cannot be reached; KeyError when a or b is not in the network."""
        _check_node(a)
        _check_node(b)
        if not self.stp(a):
            raise KeyError(a)
        d = self._reach(b)
        if d is None:
            raise KeyError(b)
        if d == UNREACHED:
            return None
        nodes = [b]
        while nodes[-1] != a:
            p = self.pi(nodes[-1], 1)
            if p == 0:
                raise ValueError("the route passes node 0, which pi cannot report on")
            nodes.append(p)
        return nodes[::-1]

    def route_length(self, a, b):
        """Length of the shortest route (None when unreachable)."""
        if self.route(a, b) is None:
            return None
        return self.pv(b, 1)

    def route_links(self, a, b):
        """Link ids along the shortest route (the newest link of each step)."""
        nodes = self.route(a, b)
        if nodes is None:
            return None
        return [self.LinkID(p, n, 1) for p, n in zip(nodes, nodes[1:])]

    def via(self, a, b, top=None):
        """The via-node ranking from a to b: [(node, total), ...], best first."""
        _check_node(a)
        _check_node(b)
        if not self.stps(a, b):
            raise KeyError(a if self._reach(a) is None else b)
        count = self.pi(0, 0)
        if top is not None:
            count = min(count, top)
        return [(self.pi(0, k), self.pv(0, k)) for k in range(1, count + 1)]

    def position_id(self, x, y):
        """PosToID: the id of a coordinate pair, 1 for the first one seen."""
        n = self.PosToID(x, y)
        if n < 1:
            raise MemoryError("no more position ids")
        return n

    def __del__(self):
        if self._copy_dir:
            # The copy stays loaded until the process ends; remove what we can.
            shutil.rmtree(self._copy_dir, ignore_errors=True)


def _check_node(n):
    if n == 0:
        raise ValueError("node id 0 cannot be asked about (pi and pv reserve it for the via list)")
