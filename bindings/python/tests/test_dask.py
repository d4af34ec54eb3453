"""The matrix on a cluster of three worker processes against the one-machine
matrix and an independent search, cell for cell."""
import math
import os
import sys

import pytest

import networks
import viapath

numpy = pytest.importorskip("numpy", reason="numpy is not installed (python3-numpy)")
distributed = pytest.importorskip("distributed", reason="dask's distributed cannot be imported "
                                  "(python3-distributed)")
import viapath.dask  # noqa: E402 (needs numpy)

LINKS = networks.random_links(31, nodes=120, links=500)
NODES = networks.nodes_of(LINKS)


@pytest.fixture(scope="module")
def client():
    # The workers are new processes: they find the package and the library as we do.
    os.environ["PYTHONPATH"] = os.pathsep.join([os.path.dirname(viapath.__path__[0])] + sys.path)
    os.environ.setdefault("VIAPATH_LIBRARY", os.path.abspath(viapath.find_library()))
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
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
    independent = [[networks.dijkstra(LINKS, s).get(t, math.inf) for t in targets] for s in sources]
    assert got.tolist() == independent
    assert numpy.load(out / "sources.npy").tolist() == sources

    loads = client.run(viapath.dask._load_count)
    assert max(loads.values()) == 1 and sum(loads.values()) >= 2, loads  # each worker loads once
    viapath.dask.matrix(topo, sources[:20], targets, client, out, block_rows=5, threads=1)
    assert max(client.run(viapath.dask._load_count).values()) == 1
    assert numpy.array_equal(viapath.dask.read(out), expected[:20])


def test_read_refuses_an_incomplete_matrix(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    out = tmp_path / "matrix"
    viapath.dask.matrix(topo, NODES[:10], NODES, client, out, block_rows=4)
    (out / "block-000001.npy").unlink()
    with pytest.raises(FileNotFoundError):
        viapath.dask.read(out)


def test_worker_errors_reach_the_client(client, tmp_path):
    topo = networks.write_topology(tmp_path / "net.topo", LINKS)
    with pytest.raises(KeyError):
        viapath.dask.matrix(topo, [NODES[0], 999999], NODES, client, tmp_path / "m", block_rows=1)
    assert not (tmp_path / "m" / "manifest.json").exists()
