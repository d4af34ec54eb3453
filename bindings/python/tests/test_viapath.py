"""Tests of the ctypes binding against the built library: types of the nine
functions (one-byte booleans, doubles), the helpers, and the promised
errors. Each test loads its own copy, so each starts with an empty network."""
import struct

import pytest

import viapath


def test_fresh_copies_have_their_own_network(lib):
    lib.add_link(7, 1, 2, 2.5)
    other = viapath.Library(fresh=True)
    assert lib.LinkID(1, 2, 1) == 7
    assert other.LinkID(1, 2, 1) == -1


@pytest.mark.parametrize("direction, forward, backward", [(1, 7, -1), (-1, -1, 7), (0, 7, 7)])
def test_directions(lib, direction, forward, backward):
    lib.add_link(7, 1, 2, 3.0, direction)
    assert (lib.LinkID(1, 2, 1), lib.LinkID(2, 1, 1)) == (forward, backward)


def test_bad_direction_is_refused(lib):
    with pytest.raises(ValueError):
        lib.add_link(7, 1, 2, 3.0, 2)
    assert lib.InsLink(7, 1, 2, 3.0, 2) is False
    assert lib.pi(1, 1) == -2  # no node was created


def test_doubles_cross_as_doubles(lib):
    lib.add_link(1, 1, 2, 0.1)
    assert lib.stp(1)
    assert lib.pv(2, 1) == struct.unpack("<f", struct.pack("<f", 0.1))[0]
    assert lib.pv(99, 1) == -1.0


def test_unreached_distance(lib):
    lib.add_link(1, 1, 2, 1.0)
    assert lib.stp(2)
    assert lib.pv(1, 1) == viapath.UNREACHED and lib.pi(1, 1) == -1


def test_route_helpers(example):
    assert example.route(1, 3) == [1, 2, 3]
    assert example.route_links(1, 3) == [1, 2]
    assert example.route_length(1, 3) == 2.0
    assert example.route(3, 1) is None
    with pytest.raises(KeyError):
        example.route(1, 99)
    with pytest.raises(KeyError):
        example.route(99, 1)
    with pytest.raises(ValueError):
        example.route(0, 1)


def test_via_ranking(example):
    assert example.via(1, 3) == [(3, 2.0), (4, 4.0)]
    assert example.via(1, 3, top=1) == [(3, 2.0)]
    with pytest.raises(KeyError) as missing:
        example.via(1, 42)
    assert missing.value.args == (42,)


def test_positions(lib):
    assert [lib.position_id(*p) for p in [(1.0, 2.0), (2.0, 1.0), (1.0, 2.0), (-0.0, 5.0), (0.0, 5.0)]] == \
        [1, 2, 1, 3, 3]


def test_files(lib, tmp_path):
    topo = tmp_path / "t.topo"
    topo.write_bytes(struct.pack("<ii", 2, 1) + struct.pack("<iiidi", 7, 1, 2, 2.5, 1))
    lib.load(topo)
    assert lib.route(1, 2) == [1, 2]
    with pytest.raises(FileNotFoundError):
        lib.load(tmp_path / "missing.topo")
    table = tmp_path / "t.dist"
    assert lib.SaveStpFile(table, 1)
    assert struct.unpack("<4d", table.read_bytes()) == (0.0, 2.5, viapath.UNREACHED, 0.0)


def test_distances_from(example):
    assert example.distances_from(1, [2, 3, 4]) == {2: 1.0, 3: 2.0, 4: 2.0}
    assert example.distances_from(3, [1]) == {1: None}
