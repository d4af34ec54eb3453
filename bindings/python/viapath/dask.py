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
see) as block-RUN-NNNNNN.npy, RUN being the run's id. When every block is
written, the client writes sources-RUN.npy, targets-RUN.npy and manifest.json;
a folder without manifest.json is not a finished matrix. The manifest names
the run and holds each file's SHA-256 and each block's sources: read() refuses
a file of another run or a changed one. Only the small block descriptions
travel through the scheduler, never the cells. With a hierarchy file of the
topology (hierarchy=PATH) every worker loads it once and computes its blocks
from it: exact float64 cells, many times faster.
"""
import hashlib
import io
import json
import os
import re
import secrets
import threading

import numpy

from . import _args
from .library import Library

MANIFEST = "manifest.json"
FORMAT = "viapath-matrix-blocks"
VERSION = 2  # 2: run ids, checksums and each block's sources

_cache_lock = threading.Lock()
_cache = {}
_hierarchies = {}
_loads = 0


def _after_fork_in_child():
    # Another thread may have held the lock (loading a topology) at the fork.
    global _cache_lock
    _cache_lock = threading.Lock()


if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_after_fork_in_child)


def _file_key(path):
    info = os.stat(path)
    return os.path.realpath(path), info.st_size, info.st_mtime_ns


def _worker_library(topo, library):
    """This process's library with the topology loaded: loaded once, then kept
    (a changed file, by size and time, is loaded again)."""
    global _loads
    key = (_file_key(topo), library)
    with _cache_lock:
        lib = _cache.get(key)
        if lib is None:
            lib = Library(library)  # a network of its own
            lib.load(topo)
            _cache[key] = lib
            _loads += 1
        return lib


def _worker_hierarchy(topo, library, hierarchy):
    """This process's hierarchy of the topology, read from its file once, then
    kept like the network it belongs to."""
    lib = _worker_library(topo, library)
    key = (_file_key(topo), library, _file_key(hierarchy))
    with _cache_lock:
        h = _hierarchies.get(key)
        if h is None:
            h = _hierarchies[key] = lib.load_hierarchy(hierarchy)
        return h


def _load_count():
    """How many topology loads this process made (for tests and monitoring)."""
    return _loads


def _save(array, path):
    """Writes array as .npy, whole or not at all (a reader never sees half a
    block), and returns the SHA-256 of the file's bytes."""
    buffer = io.BytesIO()
    numpy.save(buffer, array, allow_pickle=False)
    data = buffer.getvalue()
    part = "%s.part-%d-%d" % (path, os.getpid(), threading.get_ident())
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, path)
    return hashlib.sha256(data).hexdigest()


def _block_name(run, index):
    return "block-%s-%06d.npy" % (run, index)


def _block(topo, library, hierarchy, out, run, index, row_start, sources, targets, threads):
    if hierarchy is None:
        cells = _worker_library(topo, library).matrix(sources, targets, threads=threads)
    else:
        cells = _worker_hierarchy(topo, library, hierarchy).matrix(sources, targets, threads)
    name = _block_name(run, index)
    digest = _save(cells, os.path.join(out, name))
    return {"file": name, "row_start": row_start, "row_end": row_start + len(sources),
            "sources": [int(s) for s in sources], "sha256": digest}


def _ids(values, name):
    ids = numpy.asarray(values).reshape(-1)
    if ids.size and ids.dtype.kind not in "iu":
        raise TypeError("%s must be integer node ids, not %s" % (name, ids.dtype))
    for bound in (ids.min(), ids.max()) if ids.size else ():
        _args.int32(int(bound), name + " entry")
    return ids.astype(numpy.int32)


def matrix(topo, sources, targets, client, out, block_rows=1024, threads=0, library=None,
           hierarchy=None):
    """Computes the sources x targets matrix on the cluster of `client` into the
    folder `out` and returns its manifest (a dict). `threads` is what each task
    gives Library.matrix (0: the library's default, all cores of the worker's
    machine: run workers with --nthreads 1 then); `library` is the library path
    the workers load (None: each finds its own). `hierarchy`: the path of a
    hierarchy file of the topology (`viapath prepare`, Hierarchy.save), which
    every worker loads once and answers from: exact float64 cells, many times
    faster; viapath.Stale from the workers when it is not the topology's."""
    block_rows = _args.count(block_rows, "block_rows", minimum=1)
    threads = _args.count(threads, "threads")
    src, dst = _ids(sources, "sources"), _ids(targets, "targets")
    topo, out = os.path.abspath(os.fspath(topo)), os.path.abspath(os.fspath(out))
    if hierarchy is not None:
        hierarchy = os.path.abspath(os.fspath(hierarchy))
        if not os.path.isfile(hierarchy):
            raise FileNotFoundError("no hierarchy file %s" % hierarchy)
    os.makedirs(out, exist_ok=True)
    _remove_finished_run(out)  # the folder holds no finished matrix until this one is
    run = secrets.token_hex(8)
    # hash=False: a key of its own, never one an earlier call is still releasing
    shared_targets = client.scatter(dst, broadcast=True, hash=False)
    starts = range(0, len(src), block_rows)
    n = len(starts)
    # One map for all blocks: one message to the scheduler, not one per block.
    futures = client.map(_block, [topo] * n, [library] * n, [hierarchy] * n, [out] * n,
                         [run] * n, range(n), starts,
                         [src[start:start + block_rows] for start in starts],
                         [shared_targets] * n, [threads] * n, pure=False)
    blocks = client.gather(futures)
    ids = {}
    for kind, array in (("sources", src), ("targets", dst)):
        ids[kind] = "%s-%s.npy" % (kind, run)
        ids[kind + "_sha256"] = _save(array, os.path.join(out, ids[kind]))
    manifest = {"format": FORMAT, "version": VERSION, "run": run, "topology": topo,
                "rows": len(src), "columns": len(dst),
                "dtype": "float32" if hierarchy is None else "float64", "unreached": "inf",
                "search": "dijkstra" if hierarchy is None else "hierarchy",
                **ids, "blocks": blocks}
    manifest_path = os.path.join(out, MANIFEST)
    part = "%s.part-%s" % (manifest_path, run)  # runs side by side never share it
    with open(part, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    os.replace(part, manifest_path)
    return manifest


def _remove_finished_run(out):
    """Removes the manifest and the files of the run it names (and those of a
    folder written before runs had ids). Files of other runs, which may be
    running now, are left alone: read() never takes them for this run's."""
    manifest_path = os.path.join(out, MANIFEST)
    try:
        with open(manifest_path, encoding="utf-8") as f:
            run = json.load(f).get("run")
    except (OSError, ValueError, AttributeError):
        run = None
    if os.path.exists(manifest_path):
        os.remove(manifest_path)
    finished = [r"block-\d{6}\.npy", r"(sources|targets)\.npy"]  # before runs had ids
    if isinstance(run, str) and re.fullmatch(r"[0-9a-f]+", run):
        finished += [r"block-%s-\d{6}\.npy" % run, r"(sources|targets)-%s\.npy" % run]
    for name in os.listdir(out):
        if any(re.fullmatch(pattern, name) for pattern in finished):
            os.remove(os.path.join(out, name))


def read_manifest(out):
    with open(os.path.join(os.fspath(out), MANIFEST), encoding="utf-8") as f:
        manifest = json.load(f)
    if not isinstance(manifest, dict) or manifest.get("format") != FORMAT:
        raise ValueError("%s is not a viapath matrix manifest" % os.path.join(out, MANIFEST))
    if manifest.get("version") != VERSION:
        raise ValueError("%s: manifest version %r, this viapath reads %d (a matrix written by "
                         "another version: compute it again)"
                         % (os.path.join(out, MANIFEST), manifest.get("version"), VERSION))
    return manifest


def _load_checked(out, name, digest, run):
    """The array in out/name after checking that the file belongs to the run and
    holds the bytes the manifest's checksum says."""
    if not isinstance(name, str) or os.path.basename(name) != name or "-%s" % run not in name:
        raise ValueError("%s: %r is no file of run %s" % (out, name, run))
    with open(os.path.join(out, name), "rb") as f:
        data = f.read()
    if hashlib.sha256(data).hexdigest() != digest:
        raise ValueError("%s: %s does not match the manifest's checksum (changed, or a file of "
                         "another run under its name)" % (out, name))
    return numpy.load(io.BytesIO(data), allow_pickle=False)


def read(out):
    """The matrix written by matrix() into `out`, as one array of shape (rows,
    columns): float32 (float64 from a hierarchy). FileNotFoundError for a missing block file; ValueError
    when a file is not the one the manifest recorded (another run's, swapped or
    changed: checked by SHA-256), when a block's sources are not its rows'
    sources, or when the blocks do not cover the rows or have the wrong shape."""
    out = os.fspath(out)
    manifest = read_manifest(out)
    run, rows, cols = manifest["run"], manifest["rows"], manifest["columns"]
    sources = _load_checked(out, manifest["sources"], manifest["sources_sha256"], run)
    targets = _load_checked(out, manifest["targets"], manifest["targets_sha256"], run)
    if sources.shape != (rows,) or targets.shape != (cols,):
        raise ValueError("%s: %d sources and %d targets, the manifest says %d x %d"
                         % (out, sources.size, targets.size, rows, cols))
    dtype = numpy.dtype(manifest.get("dtype", "float32"))
    if dtype not in (numpy.float32, numpy.float64):
        raise ValueError("%s: cells of type %s are not a viapath matrix's" % (out, dtype))
    cells = numpy.empty((rows, cols), dtype=dtype)
    next_row = 0
    for block in sorted(manifest["blocks"], key=lambda b: b["row_start"]):
        start, end = block["row_start"], block["row_end"]
        if start != next_row:
            raise ValueError("%s: rows %d to %d are in no block" % (out, next_row, start))
        if block["sources"] != sources[start:end].tolist():
            raise ValueError("%s: %s was computed for other sources than rows %d to %d"
                             % (out, block["file"], start, end))
        part = _load_checked(out, block["file"], block["sha256"], run)
        if part.shape != (end - start, cols) or part.dtype != dtype:
            raise ValueError("%s: %s holds %s %s, not %d x %d %s" % (
                out, block["file"], part.shape, part.dtype, end - start, cols, dtype))
        cells[start:end] = part
        next_row = end
    if next_row != rows:
        raise ValueError("%s: rows %d to %d are in no block" % (out, next_row, rows))
    return cells
