"""demo: needs no files, says what it did, and its numbers agree with each
other (the table's cell is the route's length; the via list starts there)."""
import os
import shutil

from support import *

d = run_json("demo")
check(d["nodes"] == 144 and d["route"][0] == d["from"] and d["route"][-1] == d["to"], "demo route ends")
check(d["table_cell"] == d["length"], "table cell %r equals the route length %r" % (d["table_cell"], d["length"]))
check(d["table_bytes"] == 8 * 144 * 144, "distance table of 144 x 144 cells")
check(d["via"] and all(v["node"] not in d["route"] for v in d["via"]), "via nodes lie off the route")
check(all(v["detour"] == v["total"] - d["length"] and v["total"] >= d["length"] for v in d["via"]), "via detours")
check(all(v["leaves"] in d["route"] and v["rejoins"] in d["route"] for v in d["via"]), "via ends on the route")
check([v["total"] for v in d["via"]] == sorted(v["total"] for v in d["via"]), "via totals ascend")

status, out, err = run("demo")
check(status == 0 and not err, "demo runs cleanly: %r" % err)
for word in ["InsLink", "stp", "stps", "LinkID", "SaveStpFile", "viapath convert"]:
    check(word in out, "demo names %s" % word)

tmp = workdir()
kept = os.path.join(tmp, "demo.bin")
d = run_json("demo", "--table", kept)
check(os.path.getsize(kept) == d["table_bytes"], "--table keeps the table")
shutil.rmtree(tmp)
finish()
