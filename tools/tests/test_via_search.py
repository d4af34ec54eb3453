"""via and --search: its shortest route comes from NET.ch when it is there and
current, with the numbers of --search dijkstra (checked against an
independent Dijkstra), the via list ranked against that route, and a note
that says which search was used."""
import json
import os
import random

from coords_support import write_coords
from support import *

work = workdir()
rng = random.Random(21)


def tied_records(nodes, links):
    """Small whole lengths (many equally short routes), zeros, one-way and
    parallel links, self-loops and a piece of its own."""
    records = []
    for k in range(links):
        a, b = rng.randint(1, nodes), rng.randint(1, nodes)
        records.append((100 + k, a, b if rng.random() > 0.04 else a,
                        float(rng.choice([0, 1, 1, 1, 2, 2, 3])), rng.choice([0, 0, 1, 1, -1])))
    records += [(9000 + k, nodes + k, nodes + k + 1, 1.0, 0) for k in range(1, 3)]
    return records


records = tied_records(50, 160)
topo = os.path.join(work, "net.topo")
write_topo(topo, records)
status, out, err = run("prepare", topo, "--threads", "2")
check(status == 0 and "equal stp's bit for bit" in out, "prepare: %r %r" % (out, err))
nodes = sorted({n for r in records for n in (r[1], r[2])})
pairs = [(rng.choice(nodes), rng.choice(nodes)) for _ in range(60)] + [(nodes[0], nodes[-1])]
pairs_file = os.path.join(work, "pairs.txt")
write(pairs_file, "".join("%d %d\n" % p for p in pairs))


def json_lines(*args):
    status, out, err = run(*args)
    # 7: some pairs failed (unreached), each on its line.
    check(status in (0, 7), "%s: exit %d, %s" % (" ".join(map(str, args)), status, err))
    return [json.loads(line) for line in out.splitlines()], err


via_args = ("via", topo, "--pairs", pairs_file, "--json", "--all", "--top", 1000)
by_hierarchy, note = json_lines(*via_args)
by_search, quiet = json_lines(*via_args, "--search", "dijkstra")
routes, _ = json_lines("route", topo, "--pairs", pairs_file, "--json")
check(note.startswith("viapath via: using the hierarchy") and "hierarchy" not in quiet,
      "via says which search it used: %r / %r" % (note, quiet))
check(note.split("\n", 1)[1] == quiet, "via --pairs: the same failures both ways")
check(len(by_hierarchy) == len(by_search) == len(routes) == len(pairs), "one line per pair")

# Pair by pair: the same numbers both ways and as the Dijkstra here; the
# list's on_route, leaves and rejoins refer to the hierarchy's route.
reached = same_route = 0
for (a, b), h, d, r in zip(pairs, by_hierarchy, by_search, routes):
    truth = dijkstra(records, a)
    if b not in truth:
        check("error" in h and h == d, "%d -> %d unreached: the same failure both ways" % (a, b))
        continue
    reached += 1
    check(h["search"] == "hierarchy" and d["search"] == "dijkstra",
          "search fields %d -> %d" % (a, b))
    check(h["shortest"] == d["shortest"] == truth[b], "%d -> %d: shortest %r / %r, Dijkstra %r"
          % (a, b, h["shortest"], d["shortest"], truth[b]))
    check(h["listed"] == d["listed"], "%d -> %d: listed entries" % (a, b))
    numbers = ("position", "node", "total", "detour")
    check([[e[k] for k in numbers] for e in h["entries"]] ==
          [[e[k] for k in numbers] for e in d["entries"]], "%d -> %d: the same list" % (a, b))
    on = set(r["nodes"])
    check(h["route_links"] == len(r["link_ids"]), "%d -> %d: the route's links" % (a, b))
    check(all(e["on_route"] == (e["node"] in on) and e["leaves"] in on and e["rejoins"] in on
              for e in h["entries"]), "%d -> %d: the list against the hierarchy's route" % (a, b))
    if h["route_links"] == d["route_links"] and all(
            e["on_route"] == f["on_route"] for e, f in zip(h["entries"], d["entries"])):
        same_route += 1
check(reached >= 40, "enough reachable pairs: %d" % reached)
check(same_route >= reached // 2, "most pairs agree whole: %d of %d" % (same_route, reached))

# The alternatives (not --all) and the text: on a pair whose route is the
# same both ways, the same bytes apart from the search field.
a, b = next(p for p, h, r in zip(pairs, by_hierarchy, routes)
            if "error" not in h and h["route_links"] >= 3)
single = run_json("via", topo, a, b, "--top", 5)
dijkstra_single = run_json("via", topo, a, b, "--top", 5, "--search", "dijkstra")
check(single["search"] == "hierarchy" and single["shortest"] == dijkstra_single["shortest"],
      "via %d %d --json: %r" % (a, b, single))
text = run("via", topo, a, b)
dijkstra_text = run("via", topo, a, b, "--search", "dijkstra")
check(text[0] == 0 and text[1].split("\n")[0] == dijkstra_text[1].split("\n")[0],
      "via's text heads agree: %r / %r" % (text[1][:80], dijkstra_text[1][:80]))

# GeoJSON: the shortest feature is the hierarchy's route.
write_coords(os.path.join(work, "net.coords"), 0, {n: (n % 7, n // 7) for n in nodes})
status, out, err = run("via", topo, a, b, "--format", "geojson", "--top", 3)
check(status == 0, "via --format geojson: %r" % err)
if status == 0:
    shortest = [f for f in json.loads(out)["features"] if f["properties"].get("role") == "shortest"]
    route = run_json("route", topo, a, b)
    check(len(shortest) == 1 and shortest[0]["properties"]["nodes"] == route["nodes"] and
          shortest[0]["properties"]["length"] == route["length"] == single["shortest"],
          "the GeoJSON's shortest route is the hierarchy's: %r" % shortest)

# Out of date: via falls back to the search with a note; hierarchy refuses.
write_topo(topo, records + [(99999, nodes[0], nodes[1], 1.0, 0)])
status, out, err = run("via", topo, a, b, "--json")
check(status == 0 and json.loads(out)["search"] == "dijkstra" and "not used" in err,
      "a stale net.ch is not used by via: %r" % err)
status, out, err = run("via", topo, a, b, "--search", "hierarchy")
check(status == 1 and "prepare" in err, "via --search hierarchy refuses a stale file: %r" % err)

finish()
