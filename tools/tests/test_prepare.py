"""prepare and --search: route, route --pairs and matrix answer from NET.ch
with the same numbers as the search (checked against an independent
Dijkstra and against --search dijkstra), say which they used, and fall back
or refuse when NET.ch is out of date or its distances could differ."""
import json
import os
import random

from support import *

work = workdir()
rng = random.Random(2026)


def random_records(nodes, links, fractional=False):
    """Whole lengths with ties and zeros, one-way links, self-loops, parallel
    links and unusable (negative) ones; unique link ids."""
    records = []
    for k in range(links):
        a, b = rng.randint(1, nodes), rng.randint(1, nodes)
        length = float(rng.choice([0, 1, 1, 2, 3, 5, 8, 13, 100, -1]))
        if fractional:
            length += rng.choice([0.1, 0.25, 0.3])
        records.append((1000 + k, a, b if rng.random() > 0.05 else a, length,
                        rng.choice([0, 0, 0, 1, -1])))
    return records


records = random_records(60, 200)
topo = os.path.join(work, "net.topo")
write_topo(topo, records)
status, out, err = run("prepare", topo, "--threads", "2")
check(status == 0, "prepare succeeds: %s" % err)
check(os.path.exists(os.path.join(work, "net.ch")), "prepare writes net.ch beside net.topo")
check("equal stp's bit for bit" in out, "prepare says the distances equal stp's: %s" % out)

links = {r[0]: r for r in records}
nodes = sorted({n for r in records for n in (r[1], r[2])})


def joins(link_id, a, b):
    _, x, y, length, d = links[link_id]
    usable = length >= 0 and x != y
    return usable and ((d >= 0 and (x, y) == (a, b)) or (d <= 0 and (y, x) == (a, b)))


checked = 0
for source in nodes[:12]:
    truth = dijkstra(records, source)
    for target in nodes[::3]:
        status, out, err = run("route", topo, source, target, "--json")
        if target not in truth:
            check(status == 4, "unreachable %d -> %d: exit 4, got %d" % (source, target, status))
            continue
        check(status == 0, "route %d -> %d: %s" % (source, target, err))
        r = json.loads(out)
        check(r["search"] == "hierarchy", "route uses the hierarchy: %s" % r.get("search"))
        check("using the hierarchy" in err, "route says so on stderr: %r" % err)
        check(r["length"] == truth[target], "route %d -> %d: %r, Dijkstra %r" %
              (source, target, r["length"], truth[target]))
        ns, ls = r["nodes"], r["link_ids"]
        check(ns[0] == source and ns[-1] == target and len(ls) == len(ns) - 1, "route ends")
        check(all(joins(ls[i], ns[i], ns[i + 1]) for i in range(len(ls))),
              "route %d -> %d: each link joins its nodes" % (source, target))
        check(sum(links[l][3] for l in ls) == r["length"], "links add up to the length")
        check(all(r["distances"][i] == truth[n] for i, n in enumerate(ns)),
              "distances along the route are the shortest ones")
        checked += 1
check(checked > 20, "enough reachable pairs: %d" % checked)

# route --pairs and matrix: the same numbers both ways.
pairs = os.path.join(work, "pairs.txt")
write(pairs, "".join("%d %d\n" % (rng.choice(nodes), rng.choice(nodes)) for _ in range(80)))


def lengths_of(csv_text):
    return [line.split(",")[3] for line in csv_text.splitlines()[1:]]


s1, hier, e1 = run("route", topo, "--pairs", pairs)
s2, dijk, e2 = run("route", topo, "--pairs", pairs, "--search", "dijkstra")
check(s1 == s2, "route --pairs: the same status both ways (%d, %d)" % (s1, s2))
check(lengths_of(hier) == lengths_of(dijk), "route --pairs: the same lengths both ways")
check("using the hierarchy" in e1 and "hierarchy" not in e2, "route --pairs notes: %r %r" % (e1, e2))
s1, hier, e1 = run("matrix", topo, "--sources", "all", "--targets", "all", "--threads", "2")
s2, dijk, e2 = run("matrix", topo, "--sources", "all", "--targets", "all", "--search", "dijkstra")
check(s1 == 0 and s2 == 0, "matrix runs both ways: %s %s" % (e1, e2))
check(hier == dijk, "matrix: the same output both ways")
check("using the hierarchy" in e1, "matrix says it used the hierarchy: %r" % e1)

# Out of date: auto falls back with a note, hierarchy refuses.
write_topo(topo, records + [(9999, 1, 2, 1.0, 0)])
status, out, err = run("route", topo, nodes[0], nodes[1], "--json")
check(status in (0, 4) and "not used" in err, "a stale net.ch is not used: %r" % err)
if status == 0:
    check(json.loads(out)["search"] == "dijkstra", "the stale case searched the network")
status, out, err = run("route", topo, nodes[0], nodes[1], "--search", "hierarchy")
check(status == 1 and "prepare" in err, "--search hierarchy refuses a stale file: %d %r" % (status, err))
os.remove(os.path.join(work, "net.ch"))
status, out, err = run("route", topo, nodes[0], nodes[1], "--json")
check(err == "" or "hierarchy" not in err, "without net.ch: no note: %r" % err)
status, out, err = run("route", topo, nodes[0], nodes[1], "--search", "hierarchy")
check(status == 1 and "prepare" in err, "--search hierarchy without net.ch fails: %r" % err)
status, out, err = run("route", topo, nodes[0], nodes[1], "--search", "fast")
check(status == 2, "--search takes three words only: %d" % status)

# Fractional lengths: exact distances that stp's float sums may not give, so
# auto keeps to the search and --search hierarchy gives the exact ones.
frac = random_records(40, 150, fractional=True)
ftopo = os.path.join(work, "frac.topo")
write_topo(ftopo, frac)
status, out, err = run("prepare", ftopo)
check(status == 0 and "may differ" in out, "prepare on fractional lengths: %r" % out)
src = frac[0][1]
ftruth = dijkstra(frac, src)
far = max(ftruth, key=lambda n: ftruth[n])
status, out, err = run("route", ftopo, src, far, "--json")
check(status == 0 and json.loads(out)["search"] == "dijkstra" and "not used" in err,
      "auto keeps to the search on fractional lengths: %r" % err)
status, out, err = run("route", ftopo, src, far, "--json", "--search", "hierarchy")
check(status == 0 and json.loads(out)["search"] == "hierarchy", "--search hierarchy: %r" % err)
if status == 0:
    r = json.loads(out)
    exact = sum(f32(frac[[x[0] for x in frac].index(l)][3]) for l in r["link_ids"])
    # Printed to float precision: the exact sum rounded to a float.
    check(f32(r["length"]) == f32(exact),
          "the hierarchy's length is the sum of its links' float32 lengths: %r %r" %
          (r["length"], exact))
    check(abs(r["length"] - ftruth[far]) <= 1e-5 * max(1.0, ftruth[far]),
          "and close to the float search's %r" % ftruth[far])

finish()
