"""route --pairs on several threads: the same bytes on standard output and
standard error whatever --threads says, searching the network or answering
from the hierarchy, with the lengths of an independent Dijkstra; a progress
bar on standard error only when it is a terminal."""
import json
import os
import pty
import random
import subprocess

from support import *

work = workdir()
rng = random.Random(4)


def street_records(side):
    """A side x side street grid: one-way streets, ties (lengths 1 to 3),
    some links missing, a zero-length link and a parallel one."""
    records = []
    for r in range(side):
        for c in range(side):
            n = r * side + c + 1
            for m in ([n + 1] if c + 1 < side else []) + ([n + side] if r + 1 < side else []):
                if rng.random() < 0.1:
                    continue
                records.append((len(records) + 1, n, m, float(rng.randint(1, 3)),
                                rng.choice([0, 0, 1, -1])))
    records.append((len(records) + 1, 1, 2, 0.0, 0))
    records.append((len(records) + 1, 1, 2, 2.0, 1))
    return records


side = 14
records = street_records(side)
topo = os.path.join(work, "streets.topo")
write_topo(topo, records)
count = side * side
lines = ["from,to"] + ["%d,%d" % (rng.randint(1, count), rng.randint(1, count))
                       for _ in range(400)]
lines[50] = "3,999999"  # not in the network
lines[90] = "oops"      # not a pair
pairs = os.path.join(work, "pairs.csv")
write(pairs, "\n".join(lines) + "\n")


def batch(*extra):
    return run("route", topo, "--pairs", pairs, *extra)


def lengths(csv_text):
    return {line.split(",")[0]: line.split(",")[3] for line in csv_text.splitlines()[1:]}


def check_threads_agree(label):
    one = batch("--threads", 1)
    check(one[0] == 7, "%s: two bad lines give exit 7, got %d: %s" % (label, one[0], one[2][-300:]))
    for threads in (2, 4, 0):
        other = batch("--threads", threads)
        check(other == one, "%s: --threads %d gives the bytes of --threads 1" % (label, threads))
    json_one, json_four = batch("--threads", 1, "--json"), batch("--threads", 4, "--json")
    check(json_one == json_four, "%s: JSON lines the same on 1 and 4 threads" % label)
    return one


searched = check_threads_agree("searching")
# The Dijkstra here, pair by pair (float32 sums; whole lengths are exact).
answered = 0
for line in searched[1].splitlines()[1:]:
    fields = line.split(",")
    if fields[-1]:
        continue
    a, b = int(fields[1]), int(fields[2])
    truth = dijkstra(records, a)
    check(float(fields[3]) == truth[b],
          "line %s: %s, Dijkstra %r" % (fields[0], fields[3], truth[b]))
    answered += 1
check(answered > 300, "enough answered pairs: %d" % answered)

status, out, err = run("prepare", topo, "--threads", 2)
check(status == 0, "prepare: %s" % err)
prepared = check_threads_agree("hierarchy")
check("using the hierarchy" in prepared[2] and "using the hierarchy" not in searched[2],
      "the note says which search answered")
check(lengths(prepared[1]) == lengths(searched[1]), "the hierarchy's lengths are the search's")
check(prepared[2].split("\n", 1)[1] == searched[2], "the same failure notes both ways")

# A route of more nodes than the room first offered for it: asked again.
line_topo = os.path.join(work, "line.topo")
length = 5000
write_topo(line_topo, [(k, k, k + 1, float(k % 3 + 1), 1) for k in range(1, length)])
status, _, err = run("prepare", line_topo)
check(status == 0, "prepare the line: %s" % err)
long_route = run_json("route", line_topo, 1, length, "--search", "hierarchy")
along = [0.0]
for k in range(1, length):
    along.append(along[-1] + k % 3 + 1)
check(long_route["nodes"] == list(range(1, length + 1)) and long_route["distances"] == along
      and long_route["link_ids"] == list(range(1, length)), "the whole line of %d nodes" % length)

# Bad thread counts, and --threads where there is no batch.
for args, what in [(["--pairs", pairs, "--threads", -1], "negative"),
                   (["--pairs", pairs, "--threads", "two"], "not a number"),
                   ([1, 2, "--threads", 2], "a single route")]:
    status, _, err = run("route", topo, *args)
    check(status == 2, "--threads %s: exit 2, got %d (%s)" % (what, status, err))

# A terminal on standard error gets the bar; standard output is unchanged.
master, slave = pty.openpty()
p = subprocess.Popen([TOOL, "route", topo, "--pairs", pairs, "--threads", "2"],
                     stdout=subprocess.PIPE, stderr=slave)
os.close(slave)
shown = b""
while True:
    try:
        chunk = os.read(master, 4096)
    except OSError:  # the terminal's far side closed
        break
    if not chunk:
        break
    shown += chunk
out = p.stdout.read().decode()
p.wait()
os.close(master)
shown = shown.decode(errors="replace")
check(out == prepared[1], "with a terminal on standard error, the same output")
check("100%" in shown and "400 of 400 pairs" in shown, "the bar on the terminal: %r" % shown[-200:])
check("pairs/s" not in prepared[2], "no bar when standard error is not a terminal")

finish()
