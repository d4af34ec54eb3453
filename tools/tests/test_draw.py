"""draw: an SVG that parses as XML, with the network, the route along the
route's nodes, the alternatives' via nodes, a legend and a scale bar; only
the route's neighbourhood is drawn."""
import os
import shutil
import xml.etree.ElementTree as ET

from coords_support import *
from support import *

SVG = "{http://www.w3.org/2000/svg}"


def groups(root):
    return {g.get("id"): g for g in root.iter(SVG + "g")}


tmp = workdir()
text, coords = jittered_town(14, 5, False)
# A far-away district joined by one long road: it lies outside the route's box.
far = {1000 + i: (20000.0 + 100 * i, 20000.0) for i in range(5)}
coords.update(far)
text += "".join("%d,%d,%d,100,0\n" % (9000 + i, 1000 + i, 1001 + i) for i in range(4))
text += "9100,196,1000,28000,0\n"
topo = os.path.join(tmp, "town.topo")
run_json("convert", write(os.path.join(tmp, "town.csv"), text), topo)
write_coords(os.path.join(tmp, "town.coords"), 0, coords)
_, _, records = read_topo(topo)
a, b = 16, 100
out = os.path.join(tmp, "route.svg")
status, stdout, err = run("draw", topo, a, b, "-o", out, "--alternatives", 3)
check(status == 0, "draw: %d %r" % (status, err))
root = ET.parse(out).getroot()
check(root.tag == SVG + "svg" and float(root.get("width")) == 1000, "an SVG of 1000 pixels")
g = groups(root)
check(set(g) >= {"network", "route", "alternatives", "via", "legend", "scale"}, "its groups: %s" % sorted(g))
network_lines = g["network"].findall(SVG + "line")
near = [r for r in records if r[1] < 1000 and r[2] < 1000]
check(0 < len(network_lines) <= len(near), "network: links near the route only (%d of %d)" % (len(network_lines), len(records)))
route = run_json("route", topo, a, b)
polyline = g["route"].find(SVG + "polyline")
pts = [tuple(map(float, p.split(","))) for p in polyline.get("points").split()]
check(len(pts) == len(route["nodes"]), "the route's line has a point per node")
# The picture keeps the map's shape: pixel steps proportional to world steps, y flipped.
(x0, y0), (x1, y1) = coords[route["nodes"][0]], coords[route["nodes"][-1]]
check((pts[-1][0] - pts[0][0]) * (x1 - x0) >= 0 and (pts[-1][1] - pts[0][1]) * (y1 - y0) <= 0, "north is up")
via = run_json("via", topo, a, b, "--top", 3)
circles = g["via"].findall(SVG + "circle")
check(len(circles) == len(via["entries"]) == 3, "three alternatives drawn")
check(all(("via node %d" % e["node"]) in c.find(SVG + "title").text for c, e in zip(circles, via["entries"])),
      "via nodes named in their titles")
legend = " ".join(t.text for t in g["legend"].iter(SVG + "text"))
check("shortest route" in legend and all(("+%g" % e["detour"]) in legend for e in via["entries"]), "legend: " + legend)
check(g["scale"].find(SVG + "rect") is not None and "units" in g["scale"].find(SVG + "text").text, "a scale bar")
status, _, err = run("draw", topo, a, b)
check(status == 2 and "-o" in err, "draw needs -o")
status, _, err = run("draw", write_topo(os.path.join(tmp, "bare.topo"), [(1, 1, 2, 1.0, 0)]), 1, 2, "-o", out)
check(status == 2 and "coordinates" in err, "draw needs coordinates: %r" % err)
shutil.rmtree(tmp)
finish()
