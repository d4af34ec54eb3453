"""A Python host: the same small grid as the C example, through the ctypes
binding in bindings/python (set VIAPATH_LIBRARY if it cannot find the
library)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bindings", "python"))
import viapath  # noqa: E402

lib = viapath.Library()
side = 5  # nodes 1..25, row by row
link = 1
for r in range(side):
    for c in range(side):
        n = r * side + c + 1
        if c + 1 < side:
            lib.add_link(link, n, n + 1, 1.0 + r % 2, viapath.BOTH_WAYS)
            link += 1
        if r + 1 < side:
            lib.add_link(link, n, n + side, 1.5, viapath.BOTH_WAYS)
            link += 1

start, end = 1, side * side
route = lib.route(start, end)
print("route from %d to %d, length %.2f: %s" % (start, end, lib.route_length(start, end), route))
print("link ids:", lib.route_links(start, end))
print("via nodes, best first:")
for rank, (node, total) in enumerate(lib.via(start, end, top=5), 1):
    print("  %d. node %d, total %.2f" % (rank, node, total))
