"""info: counts, damage and components of small topology files built here."""
import os
import shutil
import struct

from support import *

GOOD = [(1, 1, 2, 1.0, 1), (2, 2, 3, 1.0, 1), (3, 3, 1, 1.0, 1), (4, 3, 4, 2.0, 0), (5, 5, 4, 1.0, -1)]

# (name, records, header node count, header link count, extra bytes,
#  expected fields, damaged)
CASES = [
    ("clean", GOOD, None, None, b"",
     dict(records=5, nodes=5, one_way=3, one_way_reversed=1, two_way=1, bad_direction=0,
          components=2, largest_component=4, missing_records=0, truncated_tail_bytes=0), False),
    ("cut inside a record", GOOD, None, None, None,
     dict(records=4, missing_records=1, truncated_tail_bytes=10), True),
    ("header promises more", GOOD, None, 7, b"",
     dict(records=5, missing_records=2, truncated_tail_bytes=0), True),
    ("bad direction", GOOD + [(6, 1, 9, 1.0, 2)], None, None, b"",
     dict(records=6, bad_direction=1, nodes=5), True),
    ("negative link count", GOOD, None, -1, b"", dict(records=0), True),
    ("trailing bytes", GOOD, None, None, b"xyz", dict(records=5, trailing_bytes=3), True),
    ("wrong node count", GOOD, 99, None, b"", dict(header_nodes=99, nodes=5), False),
    ("loops and duplicates",
     [(1, 1, 2, 1.0, 1), (2, 1, 2, 3.0, 1), (3, 2, 1, 1.0, -1), (4, 2, 1, 1.0, 1),
      (5, 7, 7, 1.0, 0), (1, 4, 5, 1.0, 0), (7, 5, 4, 1.0, 0), (8, 3, 3, -1.0, 1)], None, None, b"",
     dict(self_loops=2, duplicate_links=3, reused_link_ids=1, unusable_lengths=1,
          components=4, largest_component=2), False),
    ("negative and zero ids", [(1, -5, 0, 1.0, 0), (2, 0, 3, 1.0, 1)], None, None, b"",
     dict(nodes=3, node_zero=True, components=2, largest_component=2), False),
    ("only a header", [], 0, 0, b"", dict(records=0, nodes=0, components=0), False),
]


def check_cases(tmp):
    for name, records, nodes, links, extra, expected, damaged in CASES:
        path = os.path.join(tmp, "case.topo")
        write_topo(path, records, nodes, links, extra or b"")
        if extra is None:  # cut the last record short
            data = open(path, "rb").read()
            write(path, data[:-14])
        status, out, err = run("info", path, "--json")
        info = json.loads(out)
        for key, value in expected.items():
            check(info[key] == value, "%s: %s is %s, expected %s" % (name, key, info[key], value))
        check(info["damaged"] == damaged, "%s: damaged flag" % name)
        check(status == (1 if damaged else 0), "%s: status %d" % (name, status))
        check((err.count("\n") == 1 and "damaged" in err) if damaged else not err, "%s: stderr %r" % (name, err))
    # Shorter than the header.
    path = write(os.path.join(tmp, "short.topo"), b"\1\0\0")
    status, out, err = run("info", path)
    check(status == 1 and "incomplete" in out and "8-byte header" in err, "short header: " + err)


def check_rome_components(tmp):
    # rome99 as given: an independent count of its strongly connected components.
    out = os.path.join(tmp, "rome.topo")
    run_json("convert", os.path.join(DATA, "rome99.gr"), out)
    _, _, records = read_topo(out)
    adj, radj = {}, {}
    for a, b, _, _ in arcs_of(records):
        adj.setdefault(a, []).append(b)
        radj.setdefault(b, []).append(a)
        adj.setdefault(b, [])
        radj.setdefault(a, [])
    order, seen = [], set()
    for s in adj:
        if s in seen:
            continue
        seen.add(s)
        stack = [(s, iter(adj[s]))]
        while stack:
            v, it = stack[-1]
            for w in it:
                if w not in seen:
                    seen.add(w)
                    stack.append((w, iter(adj[w])))
                    break
            else:
                stack.pop()
                order.append(v)
    comp = {}
    for s in reversed(order):
        if s in comp:
            continue
        comp[s] = s
        stack = [s]
        while stack:
            v = stack.pop()
            for w in radj[v]:
                if w not in comp:
                    comp[w] = s
                    stack.append(w)
    sizes = {}
    for c in comp.values():
        sizes[c] = sizes.get(c, 0) + 1
    info = run_json("info", out)
    check(info["components"] == len(sizes) and info["largest_component"] == max(sizes.values()),
          "rome99 components %s/%s, expected %s/%s" % (info["components"], info["largest_component"],
                                                       len(sizes), max(sizes.values())))


tmp = workdir()
check_cases(tmp)
check_rome_components(tmp)
shutil.rmtree(tmp)
finish()
