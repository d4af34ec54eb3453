"""The matrix on a cluster of three worker processes against the one-machine
matrix and an independent search, cell for cell."""
import functools
import importlib.util
import json
import math
import multiprocessing.forkserver
import os
import shutil
import sys
import threading

import pytest

import networks
import viapath


def start_the_fork_server():
    """Starts the server the cluster's workers are forked from, now: its imports
    of distributed and numpy then run beside this process's own, not after."""
    # The workers are new processes: they find the package and the library as we
    # do. The server and so every worker takes this environment as it starts.
    os.environ["PYTHONPATH"] = os.pathsep.join([os.path.dirname(viapath.__path__[0])] + sys.path)
    os.environ.setdefault("VIAPATH_LIBRARY", os.path.abspath(viapath.find_library()))
    multiprocessing.forkserver.set_forkserver_preload(["distributed", "numpy", "viapath.dask"])
    multiprocessing.forkserver.ensure_running()


if all(importlib.util.find_spec(name) for name in ("numpy", "distributed")):
    start_the_fork_server()
numpy = pytest.importorskip("numpy", reason="numpy is not installed (python3-numpy)")
distributed = pytest.importorskip("distributed", reason="dask's distributed cannot be imported "
                                  "(python3-distributed)")
import dask  # noqa: E402 (comes with distributed)
import viapath.dask  # noqa: E402 (needs numpy)

LINKS = networks.random_links(31, nodes=120, links=500)
NODES = networks.nodes_of(LINKS)


@functools.lru_cache(maxsize=None)
def distances_from(source):
    return networks.dijkstra(LINKS, source)


def expected_matrix(sources, targets):
    """The cells by an independent search: one search per source."""
    return [[distances_from(s).get(t, math.inf) for t in targets] for s in sources]


@pytest.fixture(scope="module")
def client():
    # Forked from one server that has imported distributed and numpy, rather
    # than three interpreters importing them each: still three processes.
    # No statistical profiling of the tasks: a thread sampling each worker
    # every 10 ms, a cost and no check.
    settings = {"distributed.worker.multiprocessing-method": "forkserver",
                "distributed.worker.profile.enabled": False}
    with dask.config.set(settings), \
            distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                     dashboard_address=":0", silence_logs=40) as cluster:
        with distributed.Client(cluster) as c:
            yield c


def test_cluster_matrix_equals_the_local_one(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    sources, targets = NODES[::-1], NODES[::2]
    out = tmp_path / "matrix"
    manifest = viapath.dask.matrix(topo, sources, targets, client, out, block_rows=9, threads=1)
    assert len(manifest["blocks"]) == math.ceil(len(sources) / 9)
    got = viapath.dask.read(out)

    local = viapath.Library(fresh=True)
    local.load(topo)
    expected = local.matrix(sources, targets)
    assert got.dtype == numpy.float32 and got.shape == expected.shape
    assert numpy.array_equal(got, expected)
    assert got.tolist() == expected_matrix(sources, targets)
    assert numpy.load(out / manifest["sources"]).tolist() == sources

    loads = client.run(viapath.dask._load_count)
    assert max(loads.values()) == 1 and sum(loads.values()) >= 2, loads  # each worker loads once
    viapath.dask.matrix(topo, sources[:20], targets, client, out, block_rows=5, threads=1)
    assert max(client.run(viapath.dask._load_count).values()) == 1
    assert numpy.array_equal(viapath.dask.read(out), expected[:20])


def test_read_refuses_an_incomplete_matrix(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    out = tmp_path / "matrix"
    manifest = viapath.dask.matrix(topo, NODES[:10], NODES, client, out, block_rows=4)
    (out / manifest["blocks"][1]["file"]).unlink()
    with pytest.raises(FileNotFoundError):
        viapath.dask.read(out)


def test_worker_errors_reach_the_client(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    with pytest.raises(KeyError):
        viapath.dask.matrix(topo, [NODES[0], 999999], NODES, client, tmp_path / "m", block_rows=1)
    assert not (tmp_path / "m" / "manifest.json").exists()




def test_two_runs_into_one_folder_read_back_as_one_of_them(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    out = tmp_path / "matrix"
    runs = {"a": (NODES[:24], NODES[::3]), "b": (NODES[30:54], NODES[1::3])}
    manifests = {}

    def run(name):
        manifests[name] = viapath.dask.matrix(topo, *runs[name], client, out, block_rows=3)

    threads = [threading.Thread(target=run, args=(name,)) for name in runs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert manifests["a"]["run"] != manifests["b"]["run"]
    got = viapath.dask.read(out).tolist()
    written = json.loads((out / "manifest.json").read_text())["run"]
    last = next(name for name in runs if manifests[name]["run"] == written)
    assert got == expected_matrix(*runs[last])


def swap_two_blocks(out, manifest, other):
    first, second = (out / manifest["blocks"][k]["file"] for k in (0, 1))
    first.rename(out / "held")
    second.rename(first)
    (out / "held").rename(second)


def block_of_another_run(out, manifest, other):
    shutil.copyfile(other / manifest_of(other)["blocks"][1]["file"],
                    out / manifest["blocks"][1]["file"])


def sources_of_another_run(out, manifest, other):
    shutil.copyfile(other / manifest_of(other)["sources"], out / manifest["sources"])


def manifest_names_other_sources(out, manifest, other):
    manifest["blocks"][0]["sources"][0] = NODES[-1]
    (out / "manifest.json").write_text(json.dumps(manifest))


def manifest_of_another_run(out, manifest, other):
    for name in os.listdir(other):
        shutil.copyfile(other / name, out / name)
    mine = json.loads((other / "manifest.json").read_text())
    mine["blocks"][0]["file"] = manifest["blocks"][0]["file"]  # a block of the run it replaced
    mine["blocks"][0]["sha256"] = manifest["blocks"][0]["sha256"]
    (out / "manifest.json").write_text(json.dumps(mine))


def manifest_of(folder):
    return json.loads((folder / "manifest.json").read_text())


@pytest.mark.parametrize("tamper", [swap_two_blocks, block_of_another_run, sources_of_another_run,
                                    manifest_names_other_sources, manifest_of_another_run])
def test_read_refuses_files_that_do_not_match_the_manifest(client, tmp_path, tamper):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    out, other = tmp_path / "matrix", tmp_path / "other"
    # Same shapes, same network: only the checks can tell the files apart.
    manifest = viapath.dask.matrix(topo, NODES[:12], NODES[:7], client, out, block_rows=4)
    viapath.dask.matrix(topo, NODES[12:24], NODES[:7], client, other, block_rows=4)
    assert viapath.dask.read(out).tolist() == expected_matrix(NODES[:12], NODES[:7])
    tamper(out, manifest, other)
    with pytest.raises(ValueError):
        viapath.dask.read(out)


def test_a_new_run_removes_the_finished_one_only(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    out = tmp_path / "matrix"
    first = viapath.dask.matrix(topo, NODES[:8], NODES, client, out, block_rows=4)
    (out / "block-0123456789abcdef-000000.npy").write_bytes(b"a run still writing")
    second = viapath.dask.matrix(topo, NODES[:4], NODES, client, out, block_rows=4)
    names = set(os.listdir(out))
    assert not any(first["run"] in name for name in names)
    assert "block-0123456789abcdef-000000.npy" in names
    assert {b["file"] for b in second["blocks"]} <= names
    assert viapath.dask.read(out).tolist() == expected_matrix(NODES[:4], NODES)


def test_workers_answer_from_a_hierarchy_file(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    local = viapath.Network()
    local.load(topo)
    try:
        h = local.prepare()
    except viapath.ExtensionMissing:
        pytest.skip("this library has no contraction hierarchies")
    h.save(tmp_path / "net.ch")
    sources, targets = NODES[::3], NODES[::-2]
    out = tmp_path / "matrix"
    manifest = viapath.dask.matrix(topo, sources, targets, client, out, block_rows=7, threads=1,
                                   hierarchy=tmp_path / "net.ch")
    assert manifest["search"] == "hierarchy" and manifest["dtype"] == "float64"
    got = viapath.dask.read(out)
    assert got.dtype == numpy.float64
    assert got.tolist() == expected_matrix(sources, targets)
    assert numpy.array_equal(got, h.matrix(sources, targets))
    # A hierarchy of another network is refused on the workers, never used.
    other = viapath.Network()
    other.add_links([1], [1], [2], [1.0])
    other.prepare().save(tmp_path / "other.ch")
    with pytest.raises(viapath.Stale):
        viapath.dask.matrix(topo, sources, targets, client, tmp_path / "m2", block_rows=7,
                            threads=1, hierarchy=tmp_path / "other.ch")
