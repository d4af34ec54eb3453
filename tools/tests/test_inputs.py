"""Text the tool reads as people write it: a UTF-8 byte order mark in front of
PAIRS, sources and targets files; a network on standard input ("-") for
info, route and via, answered as the same file given by name."""
import os
import shutil

from support import *

BOM = "\ufeff"

tmp = workdir()
# One-way ring: 1 -> 3 is 2, 3 -> 1 is 10; node 5 hangs off node 4.
records = [(1, 1, 2, 1.0, 1), (2, 2, 3, 1.0, 1), (3, 3, 4, 5.0, 1), (4, 4, 1, 5.0, 1), (5, 4, 5, 2.5, 0)]
topo = write_topo(os.path.join(tmp, "ring.topo"), records)
with open(topo, "rb") as f:
    topo_bytes = f.read()


def bom_file(name, text):
    with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
        f.write(BOM + text)
    return os.path.join(tmp, name)


for label, text, want in [("a header", "from,to\n1,3\n", [2]), ("a header turned round", "to,from\n1,3\n", [10]),
                          ("no header", "1 3\n3 1\n", [2, 10])]:
    status, out, err = run("route", topo, "--pairs", bom_file("pairs.txt", text), "--json")
    got = [json.loads(l).get("length") for l in out.splitlines()]
    check(status == 0 and got == want, "BOM before %s: %r, not %r (%d %r)" % (label, got, want, status, err))

dist = {s: dijkstra(records, s) for s in (1, 3, 4)}
for label, s_text, t_text in [("header lines", "node\n1\n3\n", "node\n5\n1\n"), ("ids alone", "1\n3\n", "5\n1\n")]:
    status, out, err = run("matrix", topo, "--sources", bom_file("s.txt", s_text), "--targets",
                           bom_file("t.txt", t_text), "--format", "json")
    m = json.loads(out) if status == 0 else {}
    check(m.get("sources") == [1, 3] and m.get("targets") == [5, 1] and
          m.get("distances") == [[dist[s][t] for t in (5, 1)] for s in (1, 3)],
          "matrix, BOM before %s: %r (%d %r)" % (label, m, status, err))

for args in (["info", "--json"], ["route", 1, 3, "--json"], ["via", 1, 5, "--json"], ["route", 3, 1]):
    by_name = run(args[0], topo, *args[1:])
    status, out, err = run(args[0], "-", *args[1:], stdin=topo_bytes)
    if args[0] == "info":
        out = out.replace('"file":"-"', '"file":"%s"' % topo)
    check(status == by_name[0] == 0 and out == by_name[1], "%s - reads standard input: %d %r %r" %
          (args, status, out, err))
status, out, err = run("route", "-", 1, 3, stdin=topo_bytes[:20])
check(status == 1 and "standard input" in err and "damaged" in err, "route - cut short: %d %r" % (status, err))
status, _, err = run("route", "-", "@1,2", 3, stdin=topo_bytes)
check(status == 2 and "standard input" in err, "route - with a point: %d %r" % (status, err))
status, _, err = run("route", "-", "--pairs", "-", stdin=topo_bytes)
check(status == 2 and "both" in err, "network and pairs both on standard input: %d %r" % (status, err))
check(not [n for n in os.listdir(tmp) if n.endswith(".part")], "no copy left beside the files")
shutil.rmtree(tmp)
finish()
