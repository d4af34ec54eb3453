// viapath draw FILE.topo A B -o route.svg: the network around a route, the
// route, and its best alternatives coloured by detour, as an SVG picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "inputs/network_load.h"
#include "inputs/node_argument.h"
#include "inputs/road_shapes.h"
#include "inputs/sidecar_fingerprint.h"
#include "outputs/coords_output.h"
#include "outputs/native_file.h"
#include "outputs/output_file.h"
#include "outputs/svg_writer.h"
#include "queries/route_query.h"
#include "viapath.h"
#include "viapath_ext.h"

namespace tool {
namespace {

using Point = std::pair<double, double>;

// Metres per degree of latitude on the sphere the library measures on.
const double kMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;

// Node positions as drawn: planar as they are; longitude/latitude projected
// so that a metre east is as long as a metre north at the route's latitude.
class Positions {
public:
    explicit Positions(bool lonLat) : lonLat_(lonLat) {}
    // Has to run before the first find, of or project on longitude/latitude data: until then
    // cosLat_ is 1 and x is left unscaled. At 60 degrees the factor is 0.5, so a degree east is
    // drawn half as long as a degree north.
    void setLatitude(double degrees) {
        cosLat_ = std::cos(degrees * 3.14159265358979323846 / 180.0);
    }
    // Asks the library about a node once and remembers the answer, a missing position included. On
    // false, p keeps the value it had, so callers must not use it.
    bool find(std::int32_t node, Point& p) {
        auto it = cache_.find(node);
        if (it == cache_.end()) {
            double x = 0, y = 0;
            const bool has = viapath_node_coords(node, &x, &y) == VIAPATH_OK;
            it = cache_.emplace(node, std::make_pair(has, Point{x, y})).first;
        }
        if (!it->second.first) return false;
        p = it->second.second;
        // The cache holds the raw coordinates and the copy is scaled on the way out, so a later
        // setLatitude leaves no stale entries behind.
        if (lonLat_) p.first *= cosLat_;
        return true;
    }
    // For nodes the picture cannot do without, such as those of the route: a missing position
    // fails the command, where find lets the caller skip the node.
    Point of(std::int32_t node) {
        Point p;
        if (!find(node, p))
            fail(kFailed, "node " + std::to_string(node) + " has no coordinates; draw needs them");
        return p;
    }
    // A longitude/latitude point (of a road's shape) as drawn.
    Point project(Point p) const {
        // Takes raw coordinates only. Points from find and of are scaled already, and a second
        // pass would apply the cosine twice.
        if (lonLat_) p.first *= cosLat_;
        return p;
    }
    // World units (as drawn) per metre, or 1 for planar units.
    double unitsPerMetre() const { return lonLat_ ? 1.0 / kMetresPerDegree : 1.0; }
    bool lonLat() const { return lonLat_; }

private:
    bool lonLat_;
    double cosLat_ = 1;
    // Raw position by node, with false in front when the library has none for it.
    std::unordered_map<std::int32_t, std::pair<bool, Point>> cache_;
};

// Green for the smallest detour shown to red for the largest.
std::string detourColour(double detour, double least, double most) {
    // A detour of 30 between 10 and 50 gives t = 0.5 and hue 60, halfway from green to red. With a
    // single alternative, or equal detours, most is not above least, and t = 0 avoids dividing by
    // zero.
    const double t = most > least ? (detour - least) / (most - least) : 0.0;
    const int hue = static_cast<int>(120 * (1 - t));
    return "hsl(" + std::to_string(hue) + ",80%,40%)";
}

// 1, 2 or 5 times a power of ten, near `around`.
double niceLength(double around) {
    // Needs a positive length. For 340 the logarithm is about 2.53, so p is 100; 500 is too long,
    // 200 fits and is returned.
    const double p = std::pow(10.0, std::floor(std::log10(around)));
    // Largest multiple first, so the first one that fits is the longest that fits.
    for (double m : {5.0, 2.0, 1.0})
        if (m * p <= around) return m * p;
    // Covers rounding in log10 or pow that leaves p itself slightly above the length asked for.
    return p;
}

// 2000 metres become "2 km" and 500 become "500 m"; planar lengths stay in units however large
// they are.
std::string lengthText(double metresOrUnits, bool metres) {
    char buf[48];
    if (metres && metresOrUnits >= 1000)
        std::snprintf(buf, sizeof buf, "%g km", metresOrUnits / 1000);
    else
        std::snprintf(buf, sizeof buf, metres ? "%g m" : "%g units", metresOrUnits);
    return buf;
}

// Starts inside out, with each minimum above its maximum, so the first add sets all four sides and
// a box with no points holds nothing.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(const Point& p) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    bool holds(const Point& p) const {
        return p.first >= minX && p.first <= maxX && p.second >= minY && p.second <= maxY;
    }
    void grow(double by) {
        minX -= by;
        minY -= by;
        maxX += by;
        maxY += by;
    }
};

const std::size_t kMaxNetworkLinks = 40000;

// The network's links near the route: those with an end in the box, less
// those shorter than half a pixel, and every k-th when still too many.
struct DrawnLink {
    // Both ends are stored as drawn, already projected, while the id is kept so that linkPoints
    // can look up the road's shape.
    Point a, b;
    std::int32_t id;
};

// Picks by position in the box and by drawn length, then thins the result evenly so that no more
// than kMaxNetworkLinks remain. The order of the input is kept.
std::vector<DrawnLink> nearbyLinks(const std::vector<Link>& links, Positions& at, const Box& box,
                                   double minLength) {
    std::vector<DrawnLink> kept;
    for (const Link& l : links) {
        Point a, b;
        // Uses find rather than of: a background link whose end has no coordinates is left out
        // instead of failing the whole picture.
        if (!validDirection(l.direction) || !at.find(l.nodeA, a) || !at.find(l.nodeB, b)) continue;
        if (!box.holds(a) && !box.holds(b)) continue;
        if (std::hypot(a.first - b.first, a.second - b.second) < minLength) continue;
        kept.push_back({a, b, l.linkId});
    }
    if (kept.size() > kMaxNetworkLinks) {
        // Rounded up so that the result fits the limit: 100000 links give step 3 and 33334 kept,
        // where rounding down to 2 would keep 50000.
        const std::size_t step = (kept.size() + kMaxNetworkLinks - 1) / kMaxNetworkLinks;
        std::size_t w = 0;
        // Compacts in place; w never gets ahead of r, so no entry is overwritten before it is
        // read.
        for (std::size_t r = 0; r < kept.size(); r += step) kept[w++] = kept[r];
        kept.resize(w);
    }
    return kept;
}

// The line through `nodes`, along the roads' shapes when they are known
// (`links` between the nodes).
std::vector<Point> pointsOf(const std::vector<std::int32_t>& nodes,
                            const std::vector<std::int32_t>& links, Positions& at,
                            const RoadShapes& shapes) {
    std::vector<Point> pts;
    // Shapes can be followed only with exactly one link between each two neighbouring nodes. If
    // the counts disagree, or there are no shapes, the line runs straight from node to node; an
    // empty node list also ends up here and gives no points.
    if (!shapes.present() || links.size() + 1 != nodes.size()) {
        for (std::int32_t n : nodes) pts.push_back(at.of(n));
        return pts;
    }
    for (std::size_t k = 0; k < links.size(); ++k) {
        // Raw coordinates on purpose, not at.of: the shape's points are unprojected too, and the
        // loop after this one projects the whole line once.
        double ax = 0, ay = 0, bx = 0, by = 0;
        viapath_node_coords(nodes[k], &ax, &ay);
        viapath_node_coords(nodes[k + 1], &bx, &by);
        shapes.append(links[k], {ax, ay}, {bx, by}, pts);
    }
    for (Point& p : pts) p = at.project(p);
    return pts;
}

// A network link as drawn: its road's shape, or the straight line.
std::vector<Point> linkPoints(const DrawnLink& l, Positions& at, const RoadShapes& shapes) {
    const std::vector<Point>* shape = shapes.find(l.id);
    // The link's ends are projected already and go out as they are, unlike the points of a shape,
    // which still need project.
    if (!shape) return {l.a, l.b};
    std::vector<Point> pts;
    for (const Point& p : *shape) pts.push_back(at.project(p));
    return pts;
}

// Through the tool's one output path: the picture appears whole or not at all.
void writeText(const std::string& path, const std::string& text) {
    OutputFile file(path);
    // A short write fails before commit is reached, so an existing file at this path is not
    // replaced by half a picture.
    if (std::fwrite(text.data(), 1, text.size(), file.file()) != text.size())
        fail(kFailed, "cannot write " + path + " (disk full?); it was left as it was");
    file.commit();
}

// The length test comes first because the unsigned subtraction would wrap round for an s shorter
// than tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// PNG through rsvg-convert, when it is installed.
// The PNG goes to the output file's temporary, which becomes `png` once whole.
bool convertToPng(const std::string& svg, const std::string& png, int width) {
    // Both paths are placed between single quotes in a shell command, and a quote inside one would
    // end the quoting early. Such a path gives no PNG, reported to the caller as false like a
    // missing converter.
    if (svg.find('\'') != std::string::npos || png.find('\'') != std::string::npos) return false;
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) return false;
    OutputFile file(png);
    const std::string command = "rsvg-convert -w " + std::to_string(width) + " -o '" +
                                file.tempPath() + "' '" + svg + "'";
    // Returning here skips commit, so a failed conversion does not replace an earlier PNG.
    if (std::system(command.c_str()) != 0) return false;
    file.commit();
    return true;
}

}  // namespace

// Checks options and output paths before loading the network, then computes the alternatives and
// the route. The box around them fixes the scale, and the layers are drawn from back to front:
// network, alternatives, route, via nodes, ends, legend. Files are written only once the whole
// drawing exists.
int runDraw(Args& args) {
    const std::string out = args.option("-o", "");
    const std::string kText = args.option("--alternatives", "5");
    const std::string widthText = args.option("--width", "1000");
    const bool png = args.flag("--png");
    const bool json = args.flag("--json");
    NodeArguments nodes(args, "");
    const auto& pos = args.positionals(3, 3);
    std::int32_t k, width;
    if (!parseInt32(kText, k) || k < 0)
        fail(kUsage, "--alternatives needs a whole number of 0 or more");
    if (!parseInt32(widthText, width) || width < 200 || width > 20000)
        fail(kUsage, "--width is the picture's width in pixels, 200 to 20000");
    if (out.empty())
        fail(kUsage, "draw needs -o OUT.svg (or OUT.png, with rsvg-convert installed)");
    const std::string path = pos[0];
    nodes.setTopology(path);
    // "map.png" also writes "map.svg" beside it, since the PNG is made from that file. With --png,
    // "map.svg" gives "map.png", and a bare "map" keeps the SVG under that name and adds
    // "map.png".
    const bool wantsPng = endsWith(out, ".png");
    const std::string svgPath = wantsPng ? out.substr(0, out.size() - 4) + ".svg" : out;
    const std::string pngPath =
        wantsPng ? out : (endsWith(out, ".svg") ? out.substr(0, out.size() - 4) : out) + ".png";
    // The network and its sidecars are never written over.
    for (const std::string& input : {path, coordsPathFor(path), sidecarPathFor(path, ".shapes"),
                                     sidecarPathFor(path, ".osmids")}) {
        refuseOverwritingInput(input, svgPath);
        if (wantsPng || png) refuseOverwritingInput(input, pngPath);
    }
    nodes.check(pos[1], "A");
    nodes.check(pos[2], "B");
    // The network drawn around the routes, before snapping: a point snaps
    // only to a node of it.
    const LoadedNetwork net = loadNetwork("draw", path, Keep::Links);
    const NodeChoice a = nodes.resolve(pos[1], "A"), b = nodes.resolve(pos[2], "B");
    nodes.loadCoords(true);

    // At least one entry is asked for even when k is 0; the loop below then takes none of them.
    const ViaAnswer via = rankVia(net.report.nodes, path, a.node, b.node, k > 0 ? k : 1, false);
    std::vector<std::vector<std::int32_t>> alternatives;
    // k is an upper limit, as there may be fewer entries. alternatives[i] always belongs to
    // via.entries[i], and the colours, circles and legend rely on that shared index.
    for (std::int32_t i = 0; i < k && i < static_cast<std::int32_t>(via.entries.size()); ++i)
        alternatives.push_back(
            alternativeNodes(via.entries[static_cast<std::size_t>(i)], net.report.nodes));
    const RouteAnswer route =
        findRoute(net, path, a.node, b.node);  // stp(a): the reverse tree stays

    Positions at(nodes.lonLat());
    // The latitude of A serves for the whole picture. It is set before the box is filled, because
    // the box holds projected points and has to match everything drawn later.
    if (nodes.lonLat()) {
        double lon, lat;
        viapath_node_coords(a.node, &lon, &lat);
        at.setLatitude(lat);
    }
    Box box;
    for (std::int32_t n : route.nodes) box.add(at.of(n));
    for (const auto& alt : alternatives)
        for (std::int32_t n : alt) box.add(at.of(n));
    // A margin of 15% of the longer side: 1000 by 400 grows to 1300 by 700. The 1e-9 keeps the
    // margin above zero when every point coincides, as when A and B are the same node.
    box.grow(0.15 * std::max({box.maxX - box.minX, box.maxY - box.minY, 1e-9}));

    // The two rows beyond the alternatives are the route's line and the scale bar. Five
    // alternatives make 7 rows, and 30 + 18 * 7 = 156 pixels for the legend.
    const int margin = 20, legendRows = 2 + static_cast<int>(alternatives.size());
    SvgDrawing svg(box.minX, box.minY, box.maxX, box.maxY, width, margin, 30 + 18 * legendRows);
    // Comes after the drawing is made because half a pixel can be turned into drawn units only
    // once the scale is known.
    const auto links = nearbyLinks(net.links, at, box, 0.5 / svg.pixelsPerUnit());
    const RoadShapes shapes("draw", path);
    // SVG fills a polyline by default, which would turn bent roads into solid patches; a straight
    // line has no area to fill.
    svg.beginGroup("network", "stroke=\"#c8c8c8\" stroke-width=\"1\" stroke-linecap=\"round\"" +
                                  std::string(shapes.present() ? " fill=\"none\"" : ""));
    for (const auto& l : links) {
        if (shapes.present()) {
            svg.polyline(linkPoints(l, at, shapes), "");
            continue;
        }
        svg.line(l.a.first, l.a.second, l.b.first, l.b.second);
    }
    svg.endGroup();

    double least = 0, most = 0;
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
        // Seeded from the first entry, since starting at 0 would hold least at 0 and the smallest
        // detour would no longer be pure green.
        least = i == 0 ? via.entries[i].detour : std::min(least, via.entries[i].detour);
        most = std::max(most, via.entries[i].detour);
    }
    svg.beginGroup("alternatives", "stroke-width=\"3\" stroke-opacity=\"0.85\"");
    // Runs from last to first so that earlier entries are painted over later ones. The test comes
    // before the decrement, so an empty list does nothing and the unsigned index never wraps
    // inside the loop.
    for (std::size_t i = alternatives.size(); i-- > 0;) {
        const std::string colour = detourColour(via.entries[i].detour, least, most);
        svg.polyline(pointsOf(alternatives[i], linksBetween(alternatives[i]), at, shapes),
                     "stroke=\"" + colour + "\"");
    }
    svg.endGroup();
    // Drawn after the alternatives, so the route stays visible on stretches they share with it.
    svg.beginGroup("route", "stroke=\"#1f4fd1\" stroke-width=\"5\" stroke-linejoin=\"round\"");
    svg.polyline(pointsOf(route.nodes, route.linkIds, at, shapes), "");
    svg.endGroup();
    svg.beginGroup("via", "stroke=\"white\" stroke-width=\"1.5\"");
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
        const ViaEntry& e = via.entries[i];
        const Point p = at.of(e.node);
        svg.circle(p.first, p.second, 6, "fill=\"" + detourColour(e.detour, least, most) + "\"",
                   "via node " + std::to_string(e.node) + ": " + formatFloat(e.total) + " (+" +
                       formatFloat(e.detour) + ")");
    }
    svg.endGroup();
    svg.beginGroup("ends", "stroke=\"white\" stroke-width=\"2\"");
    const Point pa = at.of(a.node), pb = at.of(b.node);
    svg.circle(pa.first, pa.second, 8, "fill=\"#111\"", "A: node " + std::to_string(a.node));
    svg.circle(pb.first, pb.second, 8, "fill=\"#111\"", "B: node " + std::to_string(b.node));
    svg.endGroup();

    // Legend and scale below the map.
    const double top = svg.height() - 18.0 * legendRows - 20;
    const std::string font = "font-family=\"sans-serif\" font-size=\"13\" fill=\"#222\"";
    svg.beginGroup("legend", font);
    svg.pixelLine(margin, top, margin + 30, top, "stroke=\"#1f4fd1\" stroke-width=\"5\"");
    svg.pixelText(margin + 40, top + 4,
                  "shortest route " + std::to_string(a.node) + " to " + std::to_string(b.node) +
                      ": " + formatFloat(route.length) + ", " +
                      std::to_string(route.linkIds.size()) + " links",
                  "");
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
        const ViaEntry& e = via.entries[i];
        // Row 0 is the route. With three alternatives their rows are at top + 18, + 36 and + 54,
        // and the scale bar takes the next one at top + 72, plus 4.
        const double y = top + 18.0 * static_cast<double>(i + 1);
        svg.pixelLine(margin, y, margin + 30, y,
                      "stroke=\"" + detourColour(e.detour, least, most) + "\" stroke-width=\"3\"");
        svg.pixelText(margin + 40, y + 4,
                      "via node " + std::to_string(e.node) + ": +" + formatFloat(e.detour) + " (" +
                          formatFloat(e.total) + ")",
                      "");
    }
    svg.endGroup();
    // Aims for a fifth of the map's width. A box 0.1 degrees wide as drawn is about 11120 metres,
    // a fifth is about 2224, and the bar becomes 2000, labelled "2 km".
    const double metresShown = (box.maxX - box.minX) / at.unitsPerMetre() / 5;
    const double bar = niceLength(metresShown);
    // Back from metres to drawn units and then to pixels. For planar data the first factor is 1.
    const double barPx = bar * at.unitsPerMetre() * svg.pixelsPerUnit();
    const double y = top + 18.0 * static_cast<double>(alternatives.size() + 1) + 4;
    svg.beginGroup("scale", font);
    svg.pixelRect(margin, y, barPx, 5, "fill=\"#222\"");
    svg.pixelText(margin + barPx + 8, y + 6, lengthText(bar, at.lonLat()), "");
    // A network converted from OpenStreetMap: its data's licence asks for this.
    if (pathStatus(sidecarPathFor(path, ".osmids"), true).kind == FileKind::Regular)
        svg.pixelText(width - margin - 190, y + 6, "\xC2\xA9 OpenStreetMap contributors", "");
    svg.endGroup();

    // The SVG is written even when only a PNG was asked for, because rsvg-convert reads it from
    // this path.
    writeText(svgPath, svg.finish());
    // With --json, standard output carries the JSON object alone, so the plain lines are left out.
    if (!json)
        std::printf("wrote %s: route of %zu links, %zu alternatives, %zu network links drawn\n",
                    svgPath.c_str(), route.linkIds.size(), alternatives.size(), links.size());
    bool madePng = false;
    if (wantsPng || png) {
        madePng = convertToPng(svgPath, pngPath, width);
        if (!madePng) {
            // An output named .png fails the command when no PNG can be made. With --png it is an
            // extra: a note goes to standard error and the command still succeeds.
            if (wantsPng)
                fail(kFailed, "cannot make " + pngPath + ": install rsvg-convert (librsvg2-bin); " +
                                  svgPath + " was written");
            std::fprintf(stderr,
                         "viapath draw: no PNG: rsvg-convert (librsvg2-bin) is not installed\n");
        } else if (!json) {
            std::printf("wrote %s\n", pngPath.c_str());
        }
    }
    if (json) {
        Json j;
        j.beginObject().field("command", "draw").field("file", path).field("svg", svgPath);
        // The field is present only when the PNG really was made, so its absence tells a script
        // that there is none.
        if (madePng) j.field("png", pngPath);
        j.field("from", a.node)
            .field("to", b.node)
            .field("route_links", static_cast<std::int64_t>(route.linkIds.size()))
            .field("alternatives", static_cast<std::int64_t>(alternatives.size()))
            .field("network_links", static_cast<std::int64_t>(links.size()))
            .endObject();
        std::printf("%s\n", j.text().c_str());
    }
    return kOk;
}

}  // namespace tool
