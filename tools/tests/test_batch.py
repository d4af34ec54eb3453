"""Batches: route and via for every line of a PAIRS file from one load, in
input order; a bad line in the middle is reported with its number and the
lines after it are still answered; the exit status says that some failed."""
import csv
import io
import os
import random
import shutil

from support import *

tmp = workdir()
grid = grid_csv(9, os.path.join(tmp, "grid.csv"))
topo = os.path.join(tmp, "grid.topo")
run_json("convert", grid, topo)
_, _, records = read_topo(topo)
# An island: node 1000 and 1001 joined to each other only.
records.append((999, 1000, 1001, 5.0, 0))
topo = write_topo(os.path.join(tmp, "grid2.topo"), records)

rnd = random.Random(11)
good = [(rnd.randint(1, 81), rnd.randint(1, 81)) for _ in range(12)]
# (text of the line, expected exit status of that pair or 0, what its error says)
lines = [("from,to", None, None), ("# comment", None, None)]
lines += [("%d %d" % good[0], 0, None), ("%d,%d" % good[1], 0, None), ("%d;%d" % good[2], 0, None), ("", None, None)]
lines += [("7 banana", 2, "not a node id"), ("1 2 3", 2, "two nodes"), ("5 4242", 3, "not in the network"),
          ("1 1000", 4, "cannot be reached"), ("0 5", 2, "node id 0")]
lines += [("%d %d" % p, 0, None) for p in good[3:]]
pairs = write(os.path.join(tmp, "pairs.txt"), "\n".join(t for t, _, _ in lines) + "\n")
expected = [(number, text, status, words) for number, (text, status, words) in enumerate(lines, 1)
            if status is not None]


def check_route_csv():
    status, out, err = run("route", topo, "--pairs", pairs)
    check(status == 7, "route batch with bad lines: status %d" % status)
    rows = list(csv.DictReader(io.StringIO(out)))
    check([int(r["line"]) for r in rows] == [e[0] for e in expected], "one row per pair, in input order")
    for row, (number, text, want, words) in zip(rows, expected):
        if want:
            check(words in row["error"] and ("line %d: " % number) in err,
                  "line %d (%s): error %r in its row and on stderr" % (number, text, row["error"]))
            continue
        a, b = int(row["from"]), int(row["to"])
        nodes = [int(n) for n in row["nodes"].split()]
        check(row["error"] == "" and nodes[0] == a and nodes[-1] == b, "line %d: a route %d -> %d" % (number, a, b))
        check(float(row["length"]) == dijkstra(records, a)[b], "line %d: the shortest length" % number)
        check(len(row["link_ids"].split()) == int(row["links"]) == len(nodes) - 1, "line %d: links" % number)


def check_route_json():
    status, out, _ = run("route", topo, "--pairs", pairs, "--json")
    answers = [json.loads(line) for line in out.splitlines()]
    check(status == 7 and [o["line"] for o in answers] == [e[0] for e in expected], "JSON lines in input order")
    for o, (number, _, want, words) in zip(answers, expected):
        if want:
            check(o["status"] == want and words in o["error"], "line %d: JSON error %s" % (number, o))
        else:
            check(o["length"] == dijkstra(records, o["from"])[o["to"]], "line %d: JSON length" % number)


def check_via():
    status, out, _ = run("via", topo, "--pairs", pairs, "--json", "--top", 4)
    answers = [json.loads(line) for line in out.splitlines()]
    check(status == 7 and len(answers) == len(expected), "via batch: one answer per pair")
    for o, (number, text, want, _) in zip(answers, expected):
        if want:
            check(o["status"] == want, "via line %d: status" % number)
            continue
        single = run_json("via", topo, *text.replace(",", " ").replace(";", " ").split(), "--top", 4)
        del single["command"]
        del o["line"]
        check(o == single, "via line %d: as the single query: %s vs %s" % (number, o, single))
    status, out, _ = run("via", topo, "--pairs", pairs, "--top", 2)
    rows = list(csv.DictReader(io.StringIO(out)))
    check(status == 7 and {int(r["line"]) for r in rows} == {e[0] for e in expected}, "via CSV: every pair")
    check(all(int(r["rank"]) <= 2 for r in rows if r["rank"]), "via CSV: --top 2")


def check_all_good():
    clean = write(os.path.join(tmp, "clean.txt"), "".join("%d %d\n" % p for p in good))
    status, out, err = run("route", topo, "--pairs", clean)
    check(status == 0 and not err and len(out.splitlines()) == len(good) + 1, "clean batch: %d %r" % (status, err))
    status, _, err = run("route", topo, "--pairs", os.path.join(tmp, "missing.txt"))
    check(status == 1 and "missing.txt" in err, "missing PAIRS file: %d %r" % (status, err))


def check_headers():
    """A header names the columns: on one-way links 1 -> 3 (length 2) and
    3 -> 1 (length 10 round the other way) differ, so the order shows."""
    ring = write_topo(os.path.join(tmp, "ring.topo"), [(1, 1, 2, 1.0, 1), (2, 2, 3, 1.0, 1), (3, 3, 4, 5.0, 1),
                                                        (4, 4, 1, 5.0, 1)])
    for header, line, want in [("from,to", "1,3", 2), ("to,from", "3,1", 2), ("To;From", "1;3", 10),
                               ("source target", "1 3", 2), ("target,source", "1,3", 10),
                               ("TARGET,FROM", "3,1", 2), (None, "3 1", 10)]:
        text = (header + "\n" if header else "") + line + "\n"
        status, out, err = run("route", ring, "--pairs", write(os.path.join(tmp, "h.txt"), text), "--json")
        got = json.loads(out.splitlines()[0]).get("length") if status == 0 else None
        check(got == want, "header %r, line %r: length %r, not %r (%d %r)" % (header, line, got, want, status, err))
    for header in ("a,b", "from,from", "to,target", "from,to,via", "start end"):
        status, out, err = run("route", ring, "--pairs", write(os.path.join(tmp, "h.txt"), header + "\n1,3\n"))
        check(status == 1 and "line 1" in err and "from,to" in err and not out,
              "header %r refused: %d %r %r" % (header, status, err, out))


check_headers()
check_route_csv()
check_route_json()
check_via()
check_all_good()
shutil.rmtree(tmp)
finish()
