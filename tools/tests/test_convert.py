"""convert: the real networks and small fixtures in every accepted form
round-trip (convert, then info and the records match the source)."""
import gzip
import itertools
import lzma
import os
import shutil
import struct
import subprocess

from support import *


def source_facts_dimacs(path):
    arcs = [tuple(line.split()[1:]) for line in open(path) if line.startswith("a ")]
    nodes = {int(x) for u, v, _ in arcs for x in (u, v)}
    return arcs, nodes


def pace_lengths(us, vs):
    """The lengths convert gives PACE edges: a hash of the two end nodes."""
    mask = 0xFFFFFFFF
    return [1 + (((a * 73856093) & mask) ^ ((b * 19349663) & mask)) % 1000
            for a, b in zip(map(min, us, vs), map(max, us, vs))]


def check_rome(tmp):
    src = os.path.join(DATA, "rome99.gr")
    arcs, nodes = source_facts_dimacs(src)
    out = os.path.join(tmp, "rome.topo")
    conv = run_json("convert", src, out)
    info = run_json("info", out)
    check(conv["format"] == "dimacs", "rome99 is read as DIMACS")
    check(info["records"] == len(arcs) == info["header_links"], "rome99: one record per arc")
    check(info["nodes"] == len(nodes) == info["header_nodes"], "rome99: node count")
    check(info["one_way"] == len(arcs) and info["two_way"] == 0, "rome99: every arc one-way")
    _, _, records = read_topo(out)
    expected = [(k + 1, int(u), int(v), float(w), 1) for k, (u, v, w) in enumerate(arcs)]
    check(records == expected, "rome99: records are the arcs in order, link id = arc position")


def check_ny(tmp):
    src = os.path.join(DATA, "NY.gr.xz")
    raw = lzma.open(src).read()
    lines = raw.decode().splitlines()
    header = next(l for l in lines if l.startswith("p"))
    edge_lines = [l for l in lines if l and l[0] not in "cp"]
    ends = list(map(int, " ".join(edge_lines).split()))
    check(len(ends) == 2 * len(edge_lines), "NY: two nodes on every edge line")
    us, vs = ends[0::2], ends[1::2]
    out = os.path.join(tmp, "ny.topo")
    conv = run_json("convert", src, out)
    info = run_json("info", out)
    check(conv["format"] == "pace" and conv["declared_nodes"] == int(header.split()[2]), "NY is read as PACE")
    check(info["records"] == len(edge_lines) == info["two_way"], "NY: one two-way record per edge")
    check(info["nodes"] == len(set(ends)), "NY: node count")
    check(not info["damaged"] and info["duplicate_links"] == 0, "NY: clean")
    # Every record after the header, byte for byte: link id k, the edge's nodes,
    # its hashed length, two-way; the first wrong one is looked for only on a failure.
    expected = list(zip(range(1, len(us) + 1), us, vs, map(float, pace_lengths(us, vs)),
                        itertools.repeat(0)))
    with open(out, "rb") as f:
        same = f.read()[8:] == b"".join(itertools.starmap(struct.Struct("<iiidi").pack, expected))
    bad = [] if same else [r for r, e in itertools.zip_longest(read_topo(out)[2], expected)
                           if r != e]
    check(same, "NY: ids, nodes and hashed lengths of every edge (first wrong: %s)" % bad[:1])
    # The same bytes from standard input and from a gzip copy.
    for name, args, stdin in [("stdin", ["-"], raw),
                              ("stdin xz", ["-"], open(src, "rb").read()),
                              ("gzip", [write(os.path.join(tmp, "ny.gr.gz"), gzip.compress(raw, 1))], None)]:
        alt = os.path.join(tmp, "ny-%s.topo" % name.replace(" ", "-"))
        status, _, err = run("convert", *args, alt, stdin=stdin)
        check(status == 0 and open(alt, "rb").read() == open(out, "rb").read(), "NY from %s: %s" % (name, err))


def check_csv(tmp):
    by_id = write(os.path.join(tmp, "ids.csv"),
                  "link_id,node_a,node_b,length,direction\r\n"
                  "10,-5,3,1.5,1\r\n11,3,0,2,-1\r\n\r\n12, 7 ,-5,0.1,0\r\n")
    out = os.path.join(tmp, "ids.topo")
    run_json("convert", by_id, out)
    _, _, records = read_topo(out)
    check(records == [(10, -5, 3, 1.5, 1), (11, 3, 0, 2.0, -1), (12, 7, -5, 0.1, 0)],
          "CSV by node ids: records as written, CRLF and blanks ignored")
    info = run_json("info", out)
    check(info["node_zero"] and info["one_way_reversed"] == 1, "CSV: node 0 and direction -1 reported")

    by_pos = write(os.path.join(tmp, "pos.csv"),
                   "length,direction,link_id,x_a,y_a,x_b,y_b\n"
                   "5,0,1,0.5,0.5,2,1\n7,1,2,2,1,-0.0,3\n9,1,3,0.0,3,0.5,0.5\n")
    out = os.path.join(tmp, "pos.topo")
    conv = run_json("convert", by_pos, out)
    _, _, records = read_topo(out)
    # Ids by first appearance; -0.0 and 0.0 are one position.
    check(records == [(1, 1, 2, 5.0, 0), (2, 2, 3, 7.0, 1), (3, 3, 1, 9.0, 1)],
          "CSV by coordinates: PosToID numbering, columns in any order (%s)" % records)
    check(conv["positions"] == 3, "CSV by coordinates: three positions")


def check_compressed_fixture(tmp):
    text = "c tiny\np sp 3 2\na 1 2 4\na 2 3 5\n"
    plain = os.path.join(tmp, "tiny.topo")
    run_json("convert", write(os.path.join(tmp, "tiny.gr"), text), plain)
    # Any white space separates words, and lines of it alone are blank.
    spaced = os.path.join(tmp, "spaced.topo")
    spaced_text = "c\ttiny\n \t\f\n\fp sp 3\t2\r\na\t1 \v2\f4\r\n a 2\t\t3 5 \n"
    run_json("convert", write(os.path.join(tmp, "spaced.gr"), spaced_text), spaced)
    check(open(spaced, "rb").read() == open(plain, "rb").read(), "tabs, form feeds, CRs as spaces")
    for suffix, pack in [(".xz", lzma.compress), (".gz", gzip.compress)]:
        out = os.path.join(tmp, "tiny%s.topo" % suffix)
        status, _, err = run("convert", write(os.path.join(tmp, "tiny.gr" + suffix), pack(text.encode())), out)
        check(status == 0 and open(out, "rb").read() == open(plain, "rb").read(), "tiny%s: %s" % (suffix, err))
    # Compressed data cut short is reported, never converted in part: the CSV
    # has no count that would notice missing lines.
    csv = ("link_id,node_a,node_b,length,direction\n" + "".join(
        "%d,%d,%d,1,0\n" % (k, k, k + 1) for k in range(1, 3000))).encode()
    for suffix, pack in [(".xz", lzma.compress), (".gz", gzip.compress)]:
        packed = pack(csv)
        for cut_at in [len(packed) // 2, len(packed) - 6]:
            cut = write(os.path.join(tmp, "cut.csv" + suffix), packed[:cut_at])
            status, _, err = run("convert", cut, os.path.join(tmp, "cut.topo"))
            check(status == 1 and "cut short" in err and not os.path.exists(os.path.join(tmp, "cut.topo")),
                  "%s cut at %d refused: %r" % (suffix, cut_at, err))


tmp = workdir()
check_rome(tmp)
check_ny(tmp)
check_csv(tmp)
check_compressed_fixture(tmp)
shutil.rmtree(tmp)
finish()
