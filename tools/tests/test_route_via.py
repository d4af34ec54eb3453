"""route and via on rome99, NY and small fixtures: a route is a chain of
real links, its length is the sum of their lengths and the shortest
distance; missing and unreachable nodes give their own exit status."""
import operator
import os
import random
import shutil

from support import *


def check_route(topo, records, a, b, label):
    """Checks route a b; gives its JSON answer where it found one."""
    status, out, err = run("route", topo, a, b, "--json")
    dist = dijkstra(records, a, until=b)
    if b not in dist:
        check(status == 4 and "cannot be reached" in err, "%s %d->%d: unreachable (%d %r)" % (label, a, b, status, err))
        return None
    check(status == 0, "%s %d->%d: status %d %r" % (label, a, b, status, err))
    if status != 0:
        return None
    r = json.loads(out)
    nodes, ids = r["nodes"], r["link_ids"]
    check(nodes[0] == a and nodes[-1] == b and len(ids) == len(nodes) - 1 == r["links"], "%s: shape" % label)
    by_id = records_by_link(records, set(ids))
    total = 0.0
    for k, link_id in enumerate(ids):
        lengths = travel_lengths(by_id.get(link_id, ()), nodes[k], nodes[k + 1])
        check(lengths != [], "%s: link %d leads from %d to %d" % (label, link_id, nodes[k], nodes[k + 1]))
        if lengths:
            total = f32(total + min(lengths))
    check(total == r["length"], "%s %d->%d: sum of links %r equals length %r" % (label, a, b, total, r["length"]))
    check(f32(r["length"]) == dist[b], "%s %d->%d: length %r is the shortest %r" % (label, a, b, r["length"], dist[b]))
    check(r["distances"] == [dist[n] for n in nodes], "%s %d->%d: distances are those from %d" % (label, a, b, a))
    return r


def records_by_link(records, wanted):
    """{link id: [records with that id]} of the wanted ids (a route's few)."""
    by_id = {}
    for r in [r for r in records if r[0] in wanted]:
        by_id.setdefault(r[0], []).append(r)
    return by_id


def travel_lengths(links, p, q):
    """The float lengths of those links that lead from p to q."""
    lengths = []
    for _, x, y, length, d in links:
        if (x, y) == (p, q) and d in (1, 0) or (y, x) == (p, q) and d in (-1, 0):
            lengths.append(f32(length))
    return lengths


def check_real(tmp):
    rnd = random.Random(5)
    for name, src in [("rome99", "rome99.gr"), ("NY", "NY.gr.xz")]:
        topo = os.path.join(tmp, name + ".topo")
        run_json("convert", os.path.join(DATA, src), topo)
        _, _, records = read_topo(topo)
        ends = [set(map(operator.itemgetter(k), records)) for k in (1, 2)]
        nodes = sorted(ends[0] | ends[1])
        pairs = [(rnd.choice(nodes), rnd.choice(nodes)) for _ in range(4)]
        if name == "rome99":
            # rome99 is sparse in its reachability: add pairs that do connect.
            for a in nodes[:200]:
                reach = [n for n in dijkstra(records, a) if n != a]
                if len(reach) > 3:
                    pairs += [(a, reach[-1]), (a, reach[len(reach) // 2])]
                if len(pairs) > 12:
                    break
        routes = [check_route(topo, records, a, b, name) for a, b in pairs]
        check_via(topo, records, pairs[-1][0], pairs[-1][1], name, routes[-1])


def check_via(topo, records, a, b, label, route):
    """Checks via a b beside route a b's answer (None: ask for it)."""
    dist = dijkstra(records, a, until=b)
    status, out, err = run("via", topo, a, b, "--top", 4, "--json")
    if b not in dist:
        check(status == 4, "%s via unreachable: %d" % (label, status))
        return
    v = json.loads(out)
    totals = [e["total"] for e in v["entries"]]
    check(status == 0 and len(totals) == min(4, v["listed"]), "%s via: top 4 of %d" % (label, v["listed"]))
    check(totals == sorted(totals), "%s via: best first" % label)
    check(not totals or totals[0] >= v["shortest"], "%s via: nothing shorter than the route" % label)
    check(f32(v["shortest"]) == dist[b], "%s via: shortest is the route length" % label)
    route = set((route or run_json("route", topo, a, b))["nodes"])
    check(all(e["node"] not in route for e in v["entries"]), "%s via: no node of the route is shown" % label)
    check(all(e["detour"] == f32(e["total"] - v["shortest"]) for e in v["entries"]), "%s via: detours" % label)


def check_fixtures(tmp):
    # Parallel links 1->2: the newest (id 9) is longer; the route travels id 8.
    # Node 6 hangs off the network, node 7 only points into it.
    records = [(8, 1, 2, 1.0, 1), (9, 1, 2, 5.0, 1), (3, 2, 3, 2.0, 0), (4, 3, 4, 1.0, -1), (5, 4, 1, 1.0, 1),
               (6, 6, 6, 1.0, 0), (7, 7, 1, 1.0, 1), (-1, -1, -2, 1.0, 0), (10, -2, 1, 0.5, 1)]
    topo = write_topo(os.path.join(tmp, "small.topo"), records)
    # Equal parallel links: the search scans a node's links newest first and
    # keeps the first of equal candidates, so the newest is travelled; a
    # two-way link counts in its reverse direction too. Past 2**24 floats step
    # by 2, so 2**24 + 2 and 2**24 + 2.5 are the same sum: a tie.
    for label, links, expected in [
            ("equal, newest last", [(31, 1, 2, 1.0, 1), (32, 1, 2, 1.0, 1)], [32]),
            ("equal, reversed newest", [(31, 1, 2, 1.0, 1), (32, 2, 1, 1.0, -1)], [32]),
            ("equal, two-way newest", [(32, 1, 2, 1.0, 1), (31, 2, 1, 1.0, 0)], [31]),
            ("shorter older", [(31, 1, 2, 1.0, 1), (32, 1, 2, 1.5, 1), (33, 1, 2, 1.0, -1)], [31]),
            ("float tie after a long leg", [(40, 9, 1, 16777216.0, 1), (31, 1, 2, 2.0, 1),
                                            (32, 1, 2, 2.5, 1)], [40, 32])]:
        tie = write_topo(os.path.join(tmp, "tie.topo"), links)
        a = links[0][1] if expected[0] == 40 else 1
        status, out, _ = run("route", tie, a, 2, "--json")
        check(status == 0 and json.loads(out)["link_ids"] == expected, "tie %s: %s" % (label, out))
    pairs = [(1, 3), (3, 1), (1, 6), (7, 3), (3, 7), (1, 1), (-1, 3), (2, -1), (-1, -2)]
    routes = {(a, b): check_route(topo, records, a, b, "small") for a, b in pairs}
    parallel = routes[(1, 3)]
    check(parallel and parallel["link_ids"] == [8, 3],
          "parallel links: the shorter one is named: %s" % parallel)
    # Node ids -1 and -2 are real nodes, not the reserved answers of pi.
    status, out, _ = run("route", topo, -1, 2, "--json")
    check(status == 0 and json.loads(out)["nodes"] == [-1, -2, 1, 2], "negative ids on the route: " + out)
    for args, expected in [((99, 1), 3), ((1, 99), 3), ((1, 6), 4), ((6, 1), 4)]:
        for command in ["route", "via"]:
            status, _, err = run(command, topo, *args)
            check(status == expected and err.count("\n") == 1,
                  "%s %s: status %d, expected %d (%r)" % (command, args, status, expected, err))
    # The worked example of the via ranking: 1->2->3 (2) and 1->4->3 (4).
    topo = write_topo(os.path.join(tmp, "via.topo"),
                      [(1, 1, 2, 1.0, 1), (2, 2, 3, 1.0, 1), (3, 1, 4, 2.0, 1), (4, 4, 3, 2.0, 1)])
    v = run_json("via", topo, 1, 3, "--all")
    check([(e["node"], e["total"], e["detour"]) for e in v["entries"]] == [(3, 2, 0), (4, 4, 2)],
          "via example, the library's list: %s" % v)
    v = run_json("via", topo, 1, 3)
    check([(e["node"], e["total"], e["detour"]) for e in v["entries"]] == [(4, 4, 2)],
          "via example, off the route only: %s" % v)
    status, out, _ = run("via", topo, 1, 3)
    check(status == 0 and "+2" in out, "via text shows the detour: " + out)


tmp = workdir()
check_fixtures(tmp)
check_real(tmp)
shutil.rmtree(tmp)
finish()
