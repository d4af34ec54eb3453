"""Bad inputs and wrong arguments: the promised one-line message on standard
error, the promised exit status, and no output file."""
import os
import shutil

from support import *

CSV = "link_id,node_a,node_b,length,direction\n"
# (name, input text, line number in the message, words the message must hold)
BAD_INPUTS = [
    ("unknown format", "hello\n", 1, "unknown format"),
    ("empty", "", None, "empty"),
    ("arc before p", "a 1 2 3\n", 1, "unknown format"),
    ("second p line", "p sp 2 1\np sp 2 1\n", 2, "second p line"),
    ("arc with two values", "p sp 2 1\na 1 2\n", 2, "three values"),
    ("node beyond N", "p sp 2 1\na 1 3 4\n", 2, "outside 1..2"),
    ("node 0 in DIMACS", "c x\np sp 2 1\na 0 1 4\n", 3, "outside 1..2"),
    ("negative length", "p sp 2 1\na 1 2 -4\n", 2, "negative"),
    ("length not a number", "p sp 2 1\na 1 2 four\n", 2, "not a number"),
    ("NaN length", "p sp 2 1\na 1 2 nan\n", 2, "not a number"),
    ("too many arcs", "p sp 2 1\na 1 2 4\na 2 1 4\n", 3, "more arcs"),
    ("too few arcs", "p sp 2 2\na 1 2 4\n", None, "after line 2: the input ends after 1 arcs"),
    ("PACE loop", "p tw 3 1\n2 2\n", 2, "loop"),
    ("PACE three values", "p tw 3 1\n1 2 3\n", 2, "two node ids"),
    ("PACE bad count", "p tw 3 x\n", 1, "count"),
    ("CSV missing column", "link_id,node_a,length,direction\n", 1, "node_b"),
    ("CSV both kinds", "link_id,node_a,node_b,x_a,y_a,x_b,y_b,length,direction\n", 1, "header must be"),
    ("CSV bad direction", CSV + "1,1,2,3,1\n2,1,2,3,2\n", 3, "direction"),
    ("CSV field count", CSV + "1,1,2,3\n", 2, "fields"),
    ("CSV id beyond 32 bits", CSV + "1,1,4294967297,3,1\n", 2, "node_b"),
    ("CSV coordinate", "link_id,x_a,y_a,x_b,y_b,length,direction\n1,1,x,2,2,1,0\n", 2, "y_a"),
]


def check_bad_inputs(tmp):
    for name, text, line, words in BAD_INPUTS:
        src = write(os.path.join(tmp, "bad.txt"), text)
        out = os.path.join(tmp, "out.topo")
        write(out, b"previous")  # an existing output must stay as it was
        before = sorted(os.listdir(tmp))
        status, stdout, err = run("convert", src, out)
        check(status == 1, "%s: status %d" % (name, status))
        check(err.count("\n") == 1 and err.startswith("viapath convert: "), "%s: one line: %r" % (name, err))
        if line is not None:
            check("line %d:" % line in err, "%s: names line %d: %r" % (name, line, err))
        check(words in err, "%s: says %r: %r" % (name, words, err))
        check(open(out, "rb").read() == b"previous", "%s: output untouched" % name)
        check(sorted(os.listdir(tmp)) == before, "%s: no temporary left" % name)


USAGE = [
    (["route"], 2), (["route", "x.topo", "1"], 2), (["via", "x.topo", "1", "2", "--top", "0"], 2),
    (["table", "x.topo", "o", "--mode", "both"], 2), (["frobnicate"], 2), ([], 2),
    (["info", "x.topo", "--color"], 2), (["route", "x.topo", "0", "1"], 2),
    (["info", "/nonexistent/x.topo"], 1), (["route", "/nonexistent/x.topo", "1", "2"], 1),
    (["convert", "/nonexistent/x.gr", "o.topo"], 1),
]


def check_usage():
    for args, expected in USAGE:
        status, _, err = run(*args)
        check(status == expected, "%s: status %d, expected %d" % (args, status, expected))
        check(err.count("\n") == 1 and err.startswith("viapath"), "%s: one error line: %r" % (args, err))
    for command in ["demo", "convert", "info", "route", "via", "table"]:
        status, out, err = run(command, "--help")
        check(status == 0 and out.startswith("usage: viapath " + command) and not err, command + " --help")
    status, out, _ = run("--help")
    check(status == 0 and "demo" in out, "viapath --help")


def check_text_as_topology(tmp):
    """A network in text where a topology file is expected is named for what
    it looks like, with the command that converts it (not "damaged")."""
    import lzma
    cases = [("n.gr", b"p sp 3 2\na 1 2 5\na 2 3 4\n", "looks like text (it begins \"p sp 3 2\")"),
             ("n.csv", b"\xef\xbb\xbf" + CSV.encode() + b"1,1,2,3,1\n", "looks like text (it begins \"link_\")"),
             ("n.txt", b"c a comment\r\n", "looks like text (it begins \"c a comm\")"),
             ("n.xz", lzma.compress(b"p sp 3 2\n" * 40), "compressed data")]
    for name, data, words in cases:
        path = write(os.path.join(tmp, name), data)
        for args in (["info", path], ["route", path, 1, 2], ["matrix", path, "--sources", "all", "--targets", "all"]):
            status, out, err = run(*args)
            check(status == 1 and words in err and "viapath convert %s OUT.topo" % path in err and
                  "damaged" not in err, "%s on %s: %d %r" % (args[0], name, status, err))


def check_node_zero(tmp):
    """One rule for node 0, which pi and pv reserve: convert warns of it, and
    no command answers from, to or through it (exit status 2 for a node
    asked about, `all` leaves it out)."""
    from coords_support import write_coords
    src = write(os.path.join(tmp, "zero.csv"), CSV + "1,0,1,2,0\n2,1,2,3,0\n3,2,3,4,0\n")
    topo = os.path.join(tmp, "zero.topo")
    status, out, err = run("convert", src, topo, "--json")
    check(status == 0 and json.loads(out)["node_zero"] is True and "warning: node 0" in err,
          "convert warns of node 0: %d %r %r" % (status, out, err))
    status, out, err = run("convert", write(os.path.join(tmp, "one.csv"), CSV + "1,1,2,3,0\n"),
                           os.path.join(tmp, "one.topo"), "--json")
    check(status == 0 and json.loads(out)["node_zero"] is False and "node 0" not in err, "no node 0: no warning")
    write_coords(os.path.join(tmp, "zero.coords"), 0, {0: (0.0, 0.0), 1: (10.0, 0.0), 2: (20.0, 0.0), 3: (30.0, 0.0)})
    lists = write(os.path.join(tmp, "zero-list.txt"), "0\n")
    for args, status_wanted in [(["route", topo, 0, 3], 2), (["route", topo, 3, 0], 2), (["via", topo, 0, 3], 2),
                                (["route", topo, "@-1,0", 3], 2), (["route", topo, 1, 3], 0),
                                (["matrix", topo, "--sources", lists, "--targets", "all"], 2),
                                (["draw", topo, 0, 3, "-o", os.path.join(tmp, "z.svg")], 2)]:
        status, out, err = run(*args)
        check(status == status_wanted and (status == 0 or "node 0" in err or "id 0" in err),
              "%s: status %d %r" % (args, status, err))
    status, out, err = run("matrix", topo, "--sources", "all", "--targets", "all", "--format", "json")
    m = json.loads(out) if status == 0 else {}
    check(m.get("sources") == [1, 2, 3] == m.get("targets") and "leaves out node 0" in err,
          "matrix all leaves node 0 out: %d %r %r" % (status, out, err))


tmp = workdir()
check_bad_inputs(tmp)
check_usage()
check_text_as_topology(tmp)
check_node_zero(tmp)
shutil.rmtree(tmp)
finish()
