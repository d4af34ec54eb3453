"""Coordinates: convert keeps them in a sidecar beside the topology file
(from a DIMACS .co file and from CSV x_a,y_a,x_b,y_b columns), read back
here byte by byte."""
import os
import shutil

from coords_support import *
from support import *


def check_dimacs(tmp):
    text, coords = jittered_town(6, 1, True)
    gr = ["p sp 36 %d" % (text.count("\n") - 1)]
    for line in text.splitlines()[1:]:
        _, a, b, length, _ = line.split(",")
        gr.append("a %s %s %s" % (a, b, length))
    src = write(os.path.join(tmp, "town.gr"), "\n".join(gr) + "\n")
    co = write(os.path.join(tmp, "town.co"), co_text(coords))
    out = run_json("convert", src, os.path.join(tmp, "town.topo"), "--coords", co)
    check(out["coords"] == os.path.join(tmp, "town.coords") and out["coords_nodes"] == 36, "convert names the sidecar")
    kind, got = read_coords(os.path.join(tmp, "town.coords"))
    check(kind == 1, "a .co file gives longitude/latitude")
    check(got == {i: (round(x * 1e6) / 1e6, round(y * 1e6) / 1e6) for i, (x, y) in coords.items()},
          "sidecar holds the .co values in degrees, longitude first")
    run_json("convert", src, os.path.join(tmp, "other.bin"), "--coords", co, "--coords-kind", "planar")
    check(read_coords(os.path.join(tmp, "other.bin.coords"))[0] == 0, "NAME.coords and --coords-kind planar")
    # A bad .co line: nothing is written.
    bad = write(os.path.join(tmp, "bad.co"), "p aux sp co 2\nv 1 2 3\nv 2 x 4\n")
    status, _, err = run("convert", src, os.path.join(tmp, "fresh.topo"), "--coords", bad)
    check(status == 1 and "line 3" in err, "bad .co line named: %d %r" % (status, err))
    check(not os.path.exists(os.path.join(tmp, "fresh.topo")) and not os.path.exists(os.path.join(tmp, "fresh.coords")),
          "bad .co: nothing written")


def check_csv(tmp):
    rows = [(1, 0.5, 0.25, 1.5, 0.25, 1, 0), (2, 1.5, 0.25, 1.5, 2.0, 2, 1), (3, -3.0, 7.0, 0.5, 0.25, 4, -1),
            (4, 1.5, 2.0, -3.0, 7.0, 1, 0)]
    src = write(os.path.join(tmp, "xy.csv"), "link_id,x_a,y_a,x_b,y_b,length,direction\n" +
                "".join("%d,%r,%r,%r,%r,%d,%d\n" % r for r in rows))
    run_json("convert", src, os.path.join(tmp, "xy.topo"))
    kind, got = read_coords(os.path.join(tmp, "xy.coords"))
    _, _, records = read_topo(os.path.join(tmp, "xy.topo"))
    check(kind == 0 and len(got) == 4, "CSV coordinates: planar, one per position")
    for (link_id, a, b, _, _), row in zip(records, rows):
        check(got[a] == (row[1], row[2]) and got[b] == (row[3], row[4]), "link %d: its ends' coordinates" % link_id)
    run_json("convert", src, os.path.join(tmp, "deg.topo"), "--coords-kind", "lonlat")
    check(read_coords(os.path.join(tmp, "deg.coords"))[0] == 1, "--coords-kind lonlat for CSV")
    return src


def check_stdout_topology(tmp, csv_src):
    """The topology on standard output has no name to put OUT.coords beside."""
    co = write(os.path.join(tmp, "one.co"), "p aux sp co 1\nv 1 2000000 3000000\n")
    before = set(os.listdir(tmp))
    status, out, err = run("convert", csv_src, "-", "--coords", co)
    check(status == 2 and out == "" and "--coords-out" in err, "--coords to stdout refused: %d %r" % (status, err))
    status, out, err = run("convert", csv_src, "-")
    check(status == 0 and len(out) == 8 + 24 * 4 and "left out" in err, "CSV coordinates dropped with a warning")
    check(set(os.listdir(tmp)) == before and not os.path.exists("-.coords"), "no sidecar named after '-'")
    # --coords-out keeps them, as the named sidecar would.
    kept = os.path.join(tmp, "kept.bin")
    status, out, err = run("convert", csv_src, "-", "--coords-out", kept)
    check(status == 0 and len(out) == 8 + 24 * 4 and read_coords(kept) == read_coords(os.path.join(tmp, "xy.coords")),
          "--coords-out with stdout: %d %r" % (status, err))
    status, _, err = run("convert", csv_src, "-", "--coords", co, "--coords-out", os.path.join(tmp, "co.bin"))
    check(status == 0 and read_coords(os.path.join(tmp, "co.bin")) == (1, {1: (2.0, 3.0)}), "--coords to --coords-out")
    for args, expected in [(("--coords-out", "-"), 2), (("--coords-out", csv_src), 1),
                           (("--coords-out", os.path.join(tmp, "same.topo")), 2)]:
        topo = "-" if args[1] != os.path.join(tmp, "same.topo") else args[1]
        status, _, err = run("convert", csv_src, topo, *args)
        check(status == expected, "convert %s %s: status %d, expected %d (%r)" % (topo, args, status, expected, err))
    check(open(csv_src).read().startswith("link_id,"), "the input survives --coords-out naming it")


def check_degrees(tmp):
    """--coords-kind lonlat is checked at convert time: a position outside
    +-180 / +-90 is refused with its node, and neither file is written."""
    head = "link_id,x_a,y_a,x_b,y_b,length,direction\n"
    for label, row, bad in [("latitude 2400", "1,12.5,41.9,3100.0,2400.0,5,0", 2),
                            ("longitude -180.5", "1,-180.5,41.9,12.6,41.9,5,0", 1),
                            ("latitude -90.01", "1,12.5,-90.01,12.6,41.9,5,0", 1),
                            ("the edges of the range", "1,-180,-90,180,90,5,0", None)]:
        src = write(os.path.join(tmp, "deg.csv"), head + row + "\n")
        out = os.path.join(tmp, "range.topo")
        status, _, err = run("convert", src, out, "--coords-kind", "lonlat")
        written = os.path.exists(out) or os.path.exists(os.path.join(tmp, "range.coords"))
        if bad is None:
            check(status == 0 and written, "%s: accepted (%d %r)" % (label, status, err))
        else:
            check(status == 1 and ("node %d " % bad) in err and "planar" in err and not written,
                  "%s: refused, nothing written (%d %r)" % (label, status, err))
        for name in ("range.topo", "range.coords"):
            if os.path.exists(os.path.join(tmp, name)):
                os.remove(os.path.join(tmp, name))


def check_strangers_and_repeats(tmp):
    """A .co line for a node the network lacks is never snapped to; an id
    given twice is counted once, warned of, and its last line counts."""
    src = write(os.path.join(tmp, "few.gr"), "p sp 3 2\na 1 2 10\na 2 3 10\n")
    co = write(os.path.join(tmp, "few.co"), "p aux sp co 5\nv 1 0 0\nv 2 1000 0\nv 3 2000 0\n"
               "v 999 2500 0\nv 2 1500 0\nv 3 2000 0\n")
    topo = os.path.join(tmp, "few.topo")
    status, out, err = run("convert", src, topo, "--coords", co, "--json")
    check(status == 0 and json.loads(out)["coords_nodes"] == 4, "convert counts each id once: %r" % out)
    check("2 node ids a second time (the first: 2)" in err, "convert warns of repeated ids: %r" % err)
    check(read_coords(os.path.join(tmp, "few.coords"))[1][2] == (0.0015, 0.0), "the last line of an id counts")
    # 999 is the nearest coordinate, but not a node of the network: 3 is the answer.
    status, out, err = run("route", topo, "1", "@0.0025,0", "--json")
    check(status == 0 and json.loads(out)["snapped"]["to"]["node"] == 3, "snaps to a node of the network: %d %r %r" % (status, out, err))


tmp = workdir()
check_strangers_and_repeats(tmp)
check_degrees(tmp)
check_dimacs(tmp)
check_stdout_topology(tmp, check_csv(tmp))
shutil.rmtree(tmp)
finish()
