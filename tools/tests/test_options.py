"""How a command's arguments are read: --name VALUE and --name=VALUE alike,
-- before arguments that start with '-' (a negative node id, a file name),
and the usage failures (exit status 2, one line naming the option)."""
import os
import re
import shutil
import subprocess

from support import *

tmp = workdir()
# -1 -> 2 -> 3 is 5 + 4 = 9, shorter than the direct link of 20.
CSV = "link_id,node_a,node_b,length,direction\n1,-1,2,5,0\n2,2,3,4,0\n3,-1,3,20,0\n"
csv = write(os.path.join(tmp, "net.csv"), CSV)
topo = os.path.join(tmp, "net.topo")
status, _, err = run("convert", csv, topo)
check(status == 0, "convert: %d %r" % (status, err))
dashed = os.path.join(tmp, "-net.topo")  # a file name that starts with '-' (in the current folder)
shutil.copy(topo, dashed)


def route_of(args, cwd=None):
    p = subprocess.run([TOOL] + args, capture_output=True, cwd=cwd)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


# Every spelling of one question: the route from -1 to 3 as JSON.
SAME_ROUTE = [
    ["route", topo, "-1", "3", "--json"],
    ["route", topo, "-1", "3", "--format", "json"],
    ["route", topo, "-1", "3", "--format=json"],
    ["route", "--format=json", topo, "-1", "3"],
    ["route", topo, "--json", "--", "-1", "3"],
    ["route", "--search=dijkstra", "--json", "--", topo, "-1", "3"],
    ["route", "--json", "--", "-net.topo", "-1", "3"],
]
for args in SAME_ROUTE:
    status, out, err = route_of(args, cwd=tmp)
    doc = json.loads(out) if status == 0 else {}
    check(status == 0 and doc.get("nodes") == [-1, 2, 3] and doc.get("length") == 9,
          "%s: %d %r %r" % (args, status, out, err))

# Options with values in both spellings reach the command alike.
outputs = set()
for spelled in (["--top", "1"], ["--top=1"]):
    status, out, err = run("via", topo, "--all", "--json", *spelled, "--", "-1", "3")
    doc = json.loads(out) if status == 0 else {}
    outputs.add(out)
    check(status == 0 and len(doc.get("entries", [])) == 1, "via %s: %d %r %r" % (spelled, status, out, err))
check(len(outputs) == 1, "via --top 1 and --top=1 answer alike: %r" % outputs)

# (arguments, words the one line on standard error must hold)
USAGE_FAILURES = [
    (["route", topo, "-1", "3", "--json=yes"], "--json takes no value"),
    (["via", topo, "-1", "3", "--top", "2", "--top=3"], "--top is given more than once"),
    (["via", topo, "-1", "3", "--top"], "--top needs a value"),
    (["route", topo, "-1", "3", "--colour=red"], "unknown option --colour"),
    (["route", "-x", topo, "-1", "3"], "unknown option -x"),
    (["route", topo, "-1", "3", "--", "--json"], "wrong number of arguments"),
    (["route", topo, "--", "-1"], "wrong number of arguments"),
]
for args, words in USAGE_FAILURES:
    status, out, err = run(*args)
    check(status == 2 and err.count("\n") == 1 and words in err, "%s: %d %r" % (args, status, err))

# --help after -- is a positional like any other, not a request for help.
status, out, err = run("route", topo, "-1", "--", "--help")
check(status != 0 and not out.startswith("usage:"), "--help after --: %d %r" % (status, out))

# The help and the usage failures come from one source: the usage lines of
# `help route` are those the wrong-arguments message quotes, and every option
# the usage lines name is described under options.
for command in ["demo", "convert", "info", "route", "via", "matrix", "prepare", "draw", "reach", "table"]:
    status, text, _ = run("help", command)
    _, same, _ = run(command, "--help")
    lines = text.split("\n")
    block = lines[:next(i for i, l in enumerate(lines) if i and not l.startswith("       "))]
    usage = []  # a line that starts with spaces beyond the usage column goes on the one before
    for i, l in enumerate(block):
        l = l[len("usage: "):] if i == 0 else l[len("       "):]
        if l.startswith(" ") and usage:
            usage[-1] += " " + l.strip()
        else:
            usage.append(l)
    described = set(re.findall(r"^  (-[-\w]+)", text, re.MULTILINE))
    named = set(re.findall(r"(?<![\w-])(--?[a-z][-\w]*)", " ".join(block)))
    check(status == 0 and text == same and usage and named <= described,
          "help %s: options named in the usage but not described: %s" % (command, named - described))
    status, _, err = run(command, *(["x"] * 9))
    check(status == 2 and ("usage: " + " | ".join(usage)) in err,
          "%s: the usage failure quotes the help's usage lines: %r" % (command, err))
finish()
