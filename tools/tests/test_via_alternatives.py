"""via shows alternatives: nodes off the shortest route with their detour,
the nodes of one detour counted once; --all keeps the library's list. Under
--json every failure is one JSON object on standard output."""
import os
import shutil

from support import *

# Worked by hand. Shortest route 1-2-3-4-5 (length 4). Detours, all one-way:
#   1 -> 6 -> 7 -> 3      via 6 or 7: 1 + 1 + 1.5 + 1 + 1 = 5.5, leaves 1, rejoins 3
#   2 -> 8 -> 9 -> 5      via 8 or 9: 1 + 2 + 2 + 2 = 7,         leaves 2, rejoins 5
#   2 -> 10 -> 5          via 10:     1 + 3 + 3.5 = 7.5,         leaves 2, rejoins 5
# and a two-way spur 6 - 11, which the library leaves out (both of 11's
# neighbours on its routes are 6).
LINKS = [(1, 1, 2, 1, 1), (2, 2, 3, 1, 1), (3, 3, 4, 1, 1), (4, 4, 5, 1, 1),
         (5, 1, 6, 1, 1), (6, 6, 7, 1, 1), (7, 7, 3, 1.5, 1),
         (8, 2, 8, 2, 1), (9, 8, 9, 2, 1), (10, 9, 5, 2, 1),
         (11, 2, 10, 3, 1), (12, 10, 5, 3.5, 1), (13, 6, 11, 0.5, 0)]
# (node, total, detour, leaves, rejoins, nodes of the group)
ALTERNATIVES = [(6, 5.5, 1.5, 1, 3, 2), (8, 7, 3, 2, 5, 2), (10, 7.5, 3.5, 2, 5, 1)]
# The library's list after its trim: route node 5, then the via nodes.
LIBRARY = [(5, 4, True), (6, 5.5, False), (7, 5.5, False), (8, 7, False), (9, 7, False), (10, 7.5, False)]


def entries(v, *names):
    return [tuple(e[n] for n in names) for e in v["entries"]]


def check_grouping(topo):
    v = run_json("via", topo, 1, 5)
    check(entries(v, "node", "total", "detour", "leaves", "rejoins", "nodes") == ALTERNATIVES,
          "alternatives, grouped: %s" % v["entries"])
    check((v["listed"], v["off_route"], v["alternatives"], v["shortest"]) == (6, 5, 3, 4), "counts: %s" % v)
    check([e["rank"] for e in v["entries"]] == [1, 2, 3] and [e["position"] for e in v["entries"]] == [2, 4, 6],
          "ranks among the alternatives, positions in the library's list: %s" % v["entries"])
    top = run_json("via", topo, 1, 5, "--top", 2)
    check(entries(top, "node", "nodes") == [(6, 2), (8, 2)] and top["alternatives"] == 3,
          "--top 2 keeps the groups' sizes: %s" % top)
    whole = run_json("via", topo, 1, 5, "--all")
    check(entries(whole, "node", "total", "on_route") == LIBRARY, "--all: the library's list: %s" % whole)
    status, out, _ = run("via", topo, 1, 5)
    check(status == 0 and "alternatives: 3" in out and " +1.5 " in out, "text names the detours: " + out)
    # No detour: a route of one link and nothing beside it.
    single = run_json("via", topo, 4, 5)
    check(single["entries"] == [] and single["alternatives"] == 0, "no alternative: %s" % single)


def check_json_failures(topo):
    cases = [(["route", topo, 1, 99], 3), (["route", topo, 5, 1], 4), (["via", topo, 99, 1], 3),
             (["route", topo, 0, 1], 2), (["via", topo, 1, 2, "--top", "x"], 2),
             (["route", "/nonexistent/x.topo", 1, 2], 1), (["info", "/nonexistent/x.topo"], 1),
             (["route", topo, 1, 2, "--colour"], 2)]
    for args, expected in cases:
        for form in (["--json"], ["--format", "json"])[:1 if args[0] == "info" else 2]:
            status, out, err = run(*(args + form))
            try:
                o = json.loads(out)
            except ValueError:
                o = None
            check(status == expected, "%s: status %d, expected %d" % (args + form, status, expected))
            check(isinstance(o, dict) and o.get("status") == status and o.get("command") == args[0] and
                  o.get("error") and o["error"] in err, "%s: a JSON failure on stdout: %r" % (args + form, out))


tmp = workdir()
topo = write_topo(os.path.join(tmp, "detours.topo"), LINKS)
check_grouping(topo)
check_json_failures(topo)
shutil.rmtree(tmp)
finish()
