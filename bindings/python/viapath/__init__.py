"""viapath from Python: a ctypes binding of the library's nine functions and of
its extended interface.

    import viapath
    lib = viapath.Library()              # finds libviapath.so / viapath_ext.dll / viapath.dll
    lib.add_link(1, 10, 20, 3.5)         # link 1: node 10 to node 20, one-way
    lib.add_link(2, 20, 30, 1.0, viapath.BOTH_WAYS)
    lib.route(10, 30)                    # [10, 20, 30]
    lib.route_links(10, 30)              # [1, 2]
    lib.via(10, 30)                      # [(30, 4.5), ...]: (node, total), best first
    lib.matrix([10, 20], [20, 30])       # float32 array [[3.5, 4.5], [0., 1.]]
    lib.set_coords([10, 20, 30], [8.5, 8.6, 8.7], [47.3, 47.4, 47.5], viapath.LONLAT)
    lib.nearest(8.61, 47.41)             # (20, 1342.69...): node and metres
    lib.save_table("all.stp", viapath.DISTANCES, progress=lambda done, total: print(done, total))

Each Library (or Network: the same class) object has a network of its own,
empty at first, that only ever grows (add_link, add_links from numpy arrays,
load); Library(shared=True) uses the library's default network instead, the
one of the nine functions, shared with every other user of the loaded library
in the process. Calls on one network are serialised with a re-entrant lock of
that network; the matrix releases the GIL.

Where the library is looked for: the path given, $VIAPATH_LIBRARY, the
package's own directory (a bundled library), the build directories of a
source checkout, then the system's library path. See docs/python.md.
"""
from ._coords import LONLAT, PLANAR, coords_path
from ._errors import Busy, Cancelled, ExtensionMissing, NoCoordinates, Stale
from ._find import find_library
from ._hierarchy import Hierarchy
from ._table import DISTANCES, PREDECESSORS
from .library import (BACKWARD, BOTH_WAYS, FORWARD, FORWARD_SEARCH, REVERSE_SEARCH, UNREACHED,
                      VIA_LIST, Library)

from . import _osm, _within

# OpenStreetMap extracts in (Network.from_osm) and the nodes within a distance.
Library.from_osm = classmethod(_osm.from_osm)
Library.within = _within.within
Network = Library

__all__ = ["Library", "Network", "ExtensionMissing", "Cancelled", "NoCoordinates", "Busy",
           "Stale", "Hierarchy",
           "find_library", "coords_path", "FORWARD", "BACKWARD", "BOTH_WAYS", "FORWARD_SEARCH", "REVERSE_SEARCH",
           "VIA_LIST", "UNREACHED", "PLANAR", "LONLAT", "PREDECESSORS", "DISTANCES",
           "__version__"]


def _version():
    try:
        from importlib.metadata import PackageNotFoundError, version
    except ImportError:
        return None
    try:
        return version("viapath")
    except PackageNotFoundError:  # used from a source checkout
        return None


def __getattr__(name):
    # __version__ is looked up in the installed metadata when first asked
    # for: that search would otherwise slow every import of the package.
    global __version__
    if name == "__version__":
        __version__ = _version()
        return __version__
    raise AttributeError("module 'viapath' has no attribute %r" % (name,))
