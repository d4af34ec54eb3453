"""OpenStreetMap extracts as networks: Network.from_osm runs the viapath
command's converter (libosmium, the profiles of docs/formats.md) and loads
what it writes."""
import os
import shutil
import struct
import subprocess
import tempfile

from . import _bulk, _coords


def _tool(lib):
    """The viapath command: $VIAPATH_TOOL, beside the library in a build tree, or on PATH."""
    candidates = [os.environ.get("VIAPATH_TOOL"),
                  os.path.join(os.path.dirname(lib.path), "tools", "viapath"),
                  shutil.which("viapath")]
    for c in candidates:
        if c and os.path.isfile(c) and os.access(c, os.X_OK):
            return c
    raise FileNotFoundError("from_osm needs the viapath command (its converter reads the "
                            "extract): put it on PATH or name it in $VIAPATH_TOOL")


def read_osm_ids(path):
    """(OSM node ids of nodes 1..N, OSM way ids of links 1..M, fingerprint) of an
    X.osmids sidecar, as int64 numpy arrays (lists without numpy)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 40 or data[:8] != b"VPOSMIDS":
        raise ValueError("%s is not an OSM ids sidecar (no VPOSMIDS header)" % (path,))
    version, _, n, fingerprint, m = struct.unpack_from("<IIQQQ", data, 8)
    if version != 1 or len(data) != 40 + 8 * (n + m):
        raise ValueError("%s is damaged or of another version" % (path,))
    nodes = struct.unpack_from("<%dq" % n, data, 40)
    ways = struct.unpack_from("<%dq" % m, data, 40 + 8 * n)
    return _bulk.int64s(nodes), _bulk.int64s(ways), fingerprint


def from_osm(cls, path, profile="car", weight="length", out=None, **library_args):
    """A new network of the roads of an OpenStreetMap extract (.osm.pbf, .osm,
    .osm.gz, .osm.bz2) for profile car, bike or foot, lengths in metres (weight
    "length") or seconds ("time"). Its nodes are 1..N; `osm_node_ids[k]` is the
    OSM node of node k + 1 and `osm_way_ids[k]` the OSM way of link k + 1 (int64
    numpy arrays); the nodes' coordinates are loaded (longitude/latitude).
    `out` keeps the converted files (OUT.topo and its sidecars); otherwise they
    go to a temporary directory that is removed. ValueError for a file the
    converter refuses, with its message."""
    net = cls(**library_args)
    keep = out is not None
    folder = None if keep else tempfile.mkdtemp(prefix="viapath-osm-")
    topo = os.fspath(out) if keep else os.path.join(folder, "network.topo")
    try:
        done = subprocess.run([_tool(net), "convert", os.fspath(path), topo, "--profile",
                               profile, "--weight", weight], capture_output=True)
        if done.returncode != 0:
            message = done.stderr.decode(errors="replace").strip()
            raise ValueError(message.replace("viapath convert: ", "", 1) or
                             "viapath convert failed (%d)" % done.returncode)
        net.load(topo)
        net.load_coords(_coords.coords_path(topo))
        base = topo[:-5] if topo.endswith(".topo") else topo
        net.osm_node_ids, net.osm_way_ids, _ = read_osm_ids(base + ".osmids")
    finally:
        if folder:
            shutil.rmtree(folder, True)
    return net
