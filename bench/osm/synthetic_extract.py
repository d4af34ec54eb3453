"""Writes a synthetic OpenStreetMap extract for the conversion benchmark: a
jittered town of SIDE x SIDE street corners (residential streets along every
row and column, a one-way every fourth street, a primary every tenth), each
block cut by three shape nodes, so that most nodes are shape points as in a
real extract. Usage: /usr/bin/python3 synthetic_extract.py OUT.osm.pbf SIDE
(SIDE 378 gives 1,000,188 nodes: 7 SIDE squared). Needs pyosmium (python3-pyosmium)."""
import random
import sys

import osmium

out, side = sys.argv[1], int(sys.argv[2])
step, cut = 0.0009, 4  # about 100 m a block, four stretches a block
span = side * cut
rng = random.Random(19)


def node_id(i, j):
    return i * span + j + 1


writer = osmium.SimpleWriter(out)
for i in range(span):
    for j in range(span):
        if i % cut and j % cut:
            continue  # inside a block: no road
        lon = 1.5 + j * step / cut + rng.uniform(-1e-5, 1e-5)
        lat = 42.5 + i * step / cut + rng.uniform(-1e-5, 1e-5)
        writer.add_node(osmium.osm.mutable.Node(id=node_id(i, j), location=(lon, lat)))
way = 0
for k in range(0, span, cut):
    for along_rows in (True, False):
        way += 1
        refs = [node_id(k, j) if along_rows else node_id(j, k) for j in range(span)]
        tags = {"highway": "primary" if k % (10 * cut) == 0 else "residential"}
        if k % (4 * cut) == cut:
            tags["oneway"] = "yes"
        writer.add_way(osmium.osm.mutable.Way(id=way, nodes=refs, tags=tags))
writer.close()
