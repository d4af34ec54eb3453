"""--json for every command, and JSON that stays valid whatever bytes a file
name holds: a byte that is not UTF-8 becomes U+FFFD, the rest of the name is
kept, and the document parses."""
import os
import shutil
import subprocess

from coords_support import *
from support import *


def run_bytes(*args, stdin=None):
    """Like run, with arguments that may be bytes (file names of any bytes)."""
    p = subprocess.run([TOOL] + [a if isinstance(a, bytes) else str(a) for a in args], input=stdin,
                       capture_output=True, timeout=120)
    return p.returncode, p.stdout, p.stderr.decode(errors="replace")


def parse(label, out):
    try:
        return json.loads(out.decode("utf-8"))  # strict: no bytes that are not UTF-8
    except (UnicodeDecodeError, ValueError) as e:
        check(False, "%s: not one valid JSON document (%s): %r" % (label, e, out[:200]))
        return {}


tmp = workdir()
text, coords = jittered_town(6, 2, False)
topo = os.path.join(tmp, "town.topo")
run_json("convert", write(os.path.join(tmp, "town.csv"), text), topo)
write_coords(os.path.join(tmp, "town.coords"), 0, coords)
sources = write(os.path.join(tmp, "s.txt"), "1\n2\n")

# Every command's report under --json (kept by command: the matrix and info are read again below).
docs = {}
for args, key in [(["info", topo], "nodes"), (["route", topo, 1, 30], "length"), (["via", topo, 1, 30], "entries"),
                  (["matrix", topo, "--sources", sources, "--targets", sources], "distances"),
                  (["matrix", topo, "--sources", sources, "--targets", sources, "--format", "npy", "-o",
                    os.path.join(tmp, "m.npy")], "rows_written"),
                  (["draw", topo, 1, 30, "-o", os.path.join(tmp, "d.svg")], "svg"),
                  (["table", topo, os.path.join(tmp, "t.bin")], "rows_written")]:
    status, out, err = run_bytes(*args, "--json")
    doc = parse(" ".join(map(str, args[:1])), out)
    docs.setdefault(args[0], doc)
    check(status == 0 and key in doc and doc.get("command") == args[0], "%s --json: %d %r %r" % (args[0], status, doc, err))
m = docs["matrix"]  # the first matrix above: to standard output
check(m.get("distances") == [[0.0, m["distances"][0][1]], [m["distances"][1][0], 0.0]], "matrix --json is the matrix")
status, _, err = run_bytes("matrix", topo, "--sources", sources, "--targets", sources, "--json", "--format", "csv")
check(status == 2 and "-o OUT" in err, "matrix --json --format csv to standard output: refused (%d %r)" % (status, err))

# Names that are not UTF-8: in a report, and in a failure object.
odd = os.path.join(tmp.encode(), b"net\xff\xc3(\xed\xa0\x80-\xe2\x82\xac.topo")  # bad bytes around a euro sign
shutil.copy(topo, odd)
for args, wanted_status, named in [(["info", odd], 0, True), (["route", odd, 1, 30], 0, False),
                                   (["route", os.path.join(tmp.encode(), b"missing\xfe.topo"), 1, 2], 1, True),
                                   (["info", os.path.join(tmp.encode(), b"\x80.topo")], 1, True)]:
    status, out, err = run_bytes(*args, "--json")
    doc = docs[args[0], args[1]] = parse(repr(args[1]), out)
    text = json.dumps(doc, ensure_ascii=False)
    check(status == wanted_status and doc and ("\ufffd" in text) == named, "%r: %d %r" % (args[1], status, doc))
doc = docs["info", odd]  # info on the odd name above
check(doc.get("file", "").endswith("net\ufffd\ufffd(\ufffd\ufffd\ufffd-\u20ac.topo"),
      "each bad byte one U+FFFD, the euro sign kept: %r" % doc.get("file"))
shutil.rmtree(tmp)
finish()
