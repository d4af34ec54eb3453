"""A route as a GeoJSON Feature (RFC 7946: positions are [longitude, latitude])."""


def feature(nodes, links, length, positions):
    """The Feature of a route through `nodes` with their (x, y) `positions`:
    a LineString, or a Point for a route of one node, which a LineString
    (two positions at least) cannot hold."""
    coordinates = [[x, y] for x, y in positions]
    if len(coordinates) == 1:
        geometry = {"type": "Point", "coordinates": coordinates[0]}
    else:
        geometry = {"type": "LineString", "coordinates": coordinates}
    return {"type": "Feature", "geometry": geometry,
            "properties": {"length": length, "links": links, "nodes": nodes}}
