"""Distance matrices on a Dask cluster, for matrices that outgrow one machine.

    from distributed import Client
    import viapath.dask
    client = Client("tcp://scheduler:8786")
    viapath.dask.matrix("/shared/net.topo", sources, targets, client, "/shared/out")
    cells = viapath.dask.read("/shared/out")     # one float32 array

The sources are cut into blocks of `block_rows` rows. Each block is a task: the
worker process loads the topology file (a path every worker can open: shared
storage) into a library copy of its own, once per process, computes the block
with Library.matrix and writes it to `out` (which every worker and the client
see) as block-NNNNNN.npy. When every block is written, the client writes
sources.npy, targets.npy and manifest.json; a folder without manifest.json is
not a finished matrix. Only the small block descriptions travel through the
scheduler, never the cells.
"""
import json
import os
import re
import threading

import numpy

from . import _args
from .library import Library

MANIFEST = "manifest.json"
FORMAT = "viapath-matrix-blocks"

_cache_lock = threading.Lock()
_cache = {}
_loads = 0


def _worker_library(topo, library):
    """This process's library with the topology loaded: loaded once, then kept
    (a changed file, by size and time, is loaded again)."""
    global _loads
    info = os.stat(topo)
    key = (os.path.realpath(topo), info.st_size, info.st_mtime_ns, library)
    with _cache_lock:
        lib = _cache.get(key)
        if lib is None:
            lib = Library(library, fresh=True)
            lib.load(topo)
            _cache[key] = lib
            _loads += 1
        return lib


def _load_count():
    """How many topology loads this process made (for tests and monitoring)."""
    return _loads


def _save(array, path):
    # Written whole or not at all: a reader never sees half a block.
    part = "%s.part-%d-%d" % (path, os.getpid(), threading.get_ident())
    with open(part, "wb") as f:
        numpy.save(f, array)
    os.replace(part, path)


def _block(topo, library, out, index, row_start, sources, targets, threads):
    cells = _worker_library(topo, library).matrix(sources, targets, threads=threads)
    name = "block-%06d.npy" % index
    _save(cells, os.path.join(out, name))
    return {"file": name, "row_start": row_start, "row_end": row_start + len(sources)}


def _ids(values, name):
    ids = numpy.asarray(values).reshape(-1)
    if ids.size and ids.dtype.kind not in "iu":
        raise TypeError("%s must be integer node ids, not %s" % (name, ids.dtype))
    for bound in (ids.min(), ids.max()) if ids.size else ():
        _args.int32(int(bound), name + " entry")
    return ids.astype(numpy.int32)


def matrix(topo, sources, targets, client, out, block_rows=1024, threads=0, library=None):
    """Computes the sources x targets matrix on the cluster of `client` into the
    folder `out` and returns its manifest (a dict). `threads` is what each task
    gives Library.matrix (0: the library's default, all cores of the worker's
    machine: run workers with --nthreads 1 then); `library` is the library path
    the workers load (None: each finds its own)."""
    block_rows = _args.count(block_rows, "block_rows", minimum=1)
    threads = _args.count(threads, "threads")
    src, dst = _ids(sources, "sources"), _ids(targets, "targets")
    topo, out = os.path.abspath(os.fspath(topo)), os.path.abspath(os.fspath(out))
    os.makedirs(out, exist_ok=True)
    manifest_path = os.path.join(out, MANIFEST)
    if os.path.exists(manifest_path):
        os.remove(manifest_path)  # the folder holds no finished matrix until this one is
    for name in os.listdir(out):  # nor blocks of an earlier one
        if re.fullmatch(r"block-\d{6}\.npy", name):
            os.remove(os.path.join(out, name))
    # hash=False: a key of its own, never one an earlier call is still releasing
    shared_targets = client.scatter(dst, broadcast=True, hash=False)
    starts = range(0, len(src), block_rows)
    futures = [client.submit(_block, topo, library, out, k, start, src[start:start + block_rows],
                             shared_targets, threads, pure=False) for k, start in enumerate(starts)]
    blocks = client.gather(futures)
    _save(src, os.path.join(out, "sources.npy"))
    _save(dst, os.path.join(out, "targets.npy"))
    manifest = {"format": FORMAT, "version": 1, "topology": topo, "rows": len(src),
                "columns": len(dst), "dtype": "float32", "unreached": "inf",
                "sources": "sources.npy", "targets": "targets.npy", "blocks": blocks}
    part = manifest_path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    os.replace(part, manifest_path)
    return manifest


def read_manifest(out):
    with open(os.path.join(os.fspath(out), MANIFEST), encoding="utf-8") as f:
        manifest = json.load(f)
    if manifest.get("format") != FORMAT:
        raise ValueError("%s is not a viapath matrix manifest" % os.path.join(out, MANIFEST))
    return manifest


def read(out):
    """The matrix written by matrix() into `out`, as one float32 array of shape
    (rows, columns). FileNotFoundError for a missing block file, ValueError
    when the blocks do not cover the rows or have the wrong shape."""
    manifest = read_manifest(out)
    rows, cols = manifest["rows"], manifest["columns"]
    cells = numpy.empty((rows, cols), dtype=numpy.float32)
    next_row = 0
    for block in sorted(manifest["blocks"], key=lambda b: b["row_start"]):
        start, end = block["row_start"], block["row_end"]
        if start != next_row:
            raise ValueError("%s: rows %d to %d are in no block" % (out, next_row, start))
        part = numpy.load(os.path.join(os.fspath(out), block["file"]))
        if part.shape != (end - start, cols) or part.dtype != numpy.float32:
            raise ValueError("%s: %s holds %s %s, not %d x %d float32" % (
                out, block["file"], part.shape, part.dtype, end - start, cols))
        cells[start:end] = part
        next_row = end
    if next_row != rows:
        raise ValueError("%s: rows %d to %d are in no block" % (out, next_row, rows))
    return cells
