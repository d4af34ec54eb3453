"""The files matrix and draw write: never one of their inputs, never through
a symbolic link or into a directory, and an existing file is replaced only by
a whole new one. Every refused case leaves every file as it was."""
import hashlib
import os
import shutil

from coords_support import *
from support import *


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_refused(label, args, out, keep, tmp):
    """Runs the tool, expects a refusal naming OUT, and every file in `keep`
    (and a symbolic link's target) byte for byte as before."""
    before = {p: digest(p) for p in keep}
    status, _, err = run(*args)
    check(status == 1 and out in err, "%s: refused (%d %r)" % (label, status, err))
    check({p: digest(p) for p in keep} == before, "%s: the files are as they were" % label)
    check(not [n for n in os.listdir(tmp) if n.endswith(".part")], "%s: no temporary left" % label)


tmp = workdir()
text, coords = jittered_town(8, 4, False)
topo = os.path.join(tmp, "town.topo")
run_json("convert", write(os.path.join(tmp, "town.csv"), text), topo)
sidecar = write_coords(os.path.join(tmp, "town.coords"), 0, coords)
sources = write(os.path.join(tmp, "sources.txt"), "1\n2\n")
targets = write(os.path.join(tmp, "targets.txt"), "3\n4\n")
victim = write(os.path.join(tmp, "victim.txt"), "precious\n")
link = os.path.join(tmp, "link.csv")
os.symlink(victim, link)
folder = os.path.join(tmp, "folder")
os.mkdir(folder)
inputs = [topo, sidecar, sources, targets, victim]

matrix = ["matrix", topo, "--sources", sources, "--targets", targets, "-o"]
for label, out in [("the network", topo), ("its sidecar", sidecar), ("the sources", sources),
                   ("the targets", targets), ("a symbolic link", link), ("a directory", folder)]:
    for fmt in ("csv", "npy"):
        check_refused("matrix -o %s (%s)" % (label, fmt), matrix + [out, "--format", fmt], out, inputs, tmp)
draw = ["draw", topo, 1, 60, "--alternatives", 1, "-o"]
for label, out in [("the network", topo), ("its sidecar", sidecar), ("a symbolic link", link)]:
    check_refused("draw -o %s" % label, draw + [out], out, inputs, tmp)

# A file already at OUT is replaced whole, through a new file: a hard link to
# the old one keeps the old bytes.
out = write(os.path.join(tmp, "old.csv"), "old\n")
os.link(out, os.path.join(tmp, "old-link.csv"))
status, _, err = run(*(matrix + [out]))
with open(out) as f:
    rows = f.read().splitlines()
check(status == 0 and rows[0] == "source,3,4" and len(rows) == 3, "matrix replaces OUT: %r %r" % (rows, err))
with open(os.path.join(tmp, "old-link.csv")) as f:
    check(f.read() == "old\n", "the old file was not written through")
svg = os.path.join(tmp, "route.svg")
check(run(*(draw + [svg]))[0] == 0 and digest(svg) and open(svg).read().startswith("<"), "draw writes OUT.svg")
shutil.rmtree(tmp)
finish()
