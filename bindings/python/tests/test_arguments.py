"""What the binding refuses before the library sees it: integers beyond 32 bits
(ctypes would wrap them: node 2**32 + 1 would become node 1), non-integers, a
path with a NUL (the C string would end there and name another file), and
topology files that cannot be read, each with what is true about it."""
import lzma
import os
import struct

import pytest

import viapath

BIG = 2 ** 32 + 1  # wraps to 1


def topo_bytes(records, claimed=None):
    head = struct.pack("<ii", 2, len(records) if claimed is None else claimed)
    return head + b"".join(struct.pack("<iiidi", *r) for r in records)


@pytest.mark.parametrize("call, argument", [
    (lambda lib: lib.add_link(2 ** 32 + 7, 1, 2, 1.0), "link_id"),
    (lambda lib: lib.add_link(7, 2 ** 32 + 1, 2, 1.0), "node_a"),
    (lambda lib: lib.add_link(7, 1, 2 ** 33 + 2, 1.0), "node_b"),
    (lambda lib: lib.InsLink(7, 1, 2, 1.0, BIG), "direction"),
    (lambda lib: lib.InsLink(-2 ** 31 - 1, 1, 2, 1.0, 1), "link_id"),
    (lambda lib: lib.stp(BIG), "source"),
    (lambda lib: lib.stps(1, 2 ** 31), "node_b"),
    (lambda lib: lib.pi(1, BIG), "mode"),
    (lambda lib: lib.pv(1, -2 ** 40), "mode"),
    (lambda lib: lib.pi(BIG, 1), "node"),
    (lambda lib: lib.LinkID(1, 2, BIG), "direction"),
    (lambda lib: lib.route(BIG, 2), "node"),
    (lambda lib: lib.route(1, BIG), "node"),
    (lambda lib: lib.distances(1, [2, BIG]), "node"),
    (lambda lib: lib.via(1, 2, top=-1), "top"),
    (lambda lib: lib.SaveStpFile(os.devnull, BIG), "mode"),
])
def test_out_of_range_integers_are_refused_by_name(lib, call, argument):
    lib.add_link(1, 1, 2, 1.0)
    with pytest.raises(ValueError, match=argument):
        call(lib)
    # Nothing wrapped into the network: link 7 from 1 to 2 would answer 7.
    assert lib.LinkID(1, 2, 1) == 1


@pytest.mark.parametrize("call, argument", [
    (lambda lib: lib.add_link(1.5, 1, 2, 1.0), "link_id"),
    (lambda lib: lib.add_link(7, 1, 2, "long"), "length"),
    (lambda lib: lib.route(1, 2.0), "node"),
    (lambda lib: lib.pi(1, None), "mode"),
])
def test_non_integers_are_refused_by_name(lib, call, argument):
    with pytest.raises(TypeError, match=argument):
        call(lib)


def test_the_ends_of_the_32_bit_range_are_accepted(lib):
    lo, hi = -2 ** 31, 2 ** 31 - 1
    lib.add_link(hi, lo, hi, 1.0)
    assert lib.LinkID(lo, hi, 1) == hi
    assert lib.route(lo, hi) == [lo, hi]


def test_a_path_with_nul_is_refused_not_cut(lib, tmp_path):
    topo = tmp_path / "t.topo"
    topo.write_bytes(topo_bytes([(7, 1, 2, 2.5, 1)]))
    for call in (lambda: lib.load(str(topo) + "\0.bak"), lambda: lib.ReadTopoFile(bytes(topo) + b"\0x"),
                 lambda: lib.SaveStpFile(str(tmp_path / "out") + "\0x", 1)):
        with pytest.raises(ValueError, match="NUL"):
            call()
    assert lib.LinkID(1, 2, 1) == -1  # t.topo was not loaded in place of the named file
    assert not (tmp_path / "out").exists()


def _unreadable(tmp_path):
    path = tmp_path / "locked.topo"
    path.write_bytes(topo_bytes([(7, 1, 2, 2.5, 1)]))
    path.chmod(0)
    return path


@pytest.mark.parametrize("make, error, words", [
    (lambda d: d / "missing.topo", FileNotFoundError, "no such"),
    (lambda d: d, IsADirectoryError, "folder"),
    (lambda d: (d / "f").write_bytes(b"x") and d / "f" / "x.topo", FileNotFoundError, "no such"),
    (lambda d: (d / "short").write_bytes(b"\1\0\0\0") and d / "short", ValueError,
     "damaged: 4 bytes"),
    (lambda d: (d / "cut").write_bytes(topo_bytes([(7, 1, 2, 2.5, 1)], claimed=3)) and d / "cut",
     ValueError, "promises 3 links"),
    (lambda d: (d / "n.gr").write_bytes(b"p sp 3 2\na 1 2 5\na 2 3 4\n") and d / "n.gr", ValueError,
     "looks like text (it begins 'p sp 3 2')"),
    (lambda d: (d / "n.csv").write_bytes(b"\xef\xbb\xbflink_id,node_a,node_b,length,direction\n") and
     d / "n.csv", ValueError, "looks like text (it begins 'link_'), not a topology file"),
    (lambda d: (d / "n.xz").write_bytes(lzma.compress(b"p sp 3 2\n" * 40)) and d / "n.xz", ValueError,
     "compressed data"),
    pytest.param(_unreadable, PermissionError, "not readable",
                 marks=pytest.mark.skipif(hasattr(os, "geteuid") and os.geteuid() == 0,
                                          reason="root reads every file")),
])
def test_load_says_what_is_true(lib, tmp_path, capfd, make, error, words):
    path = make(tmp_path)
    with pytest.raises(error) as raised:
        lib.load(path)
    text = str(raised.value)
    assert words in text
    assert error is ValueError or "damaged" not in text
    assert capfd.readouterr() == ("", "")  # the library was not asked: no "No such file!"
    assert lib.pi(1, 1) == -2  # and nothing of the file was loaded
