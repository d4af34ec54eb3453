/*
 * Builds an SVG picture as text: each drawing call appends one element to `body_`, and finish()
 * wraps the result in the document's header and end tag. The constructor fixes one scale for both
 * axes, which px() and py() use to turn map coordinates into pixels. The pixel calls skip that
 * mapping and place things directly on the page. Elements appear in call order, so later ones
 * cover earlier ones. Attribute strings go in as given, while ids, titles and text are escaped.
 */
#include "outputs/svg_writer.h"

#include <algorithm>
#include <cstdio>

namespace tool {
namespace {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

// Works character by character, so the ampersands it inserts are not escaped again. Apostrophes
// pass unchanged, so the result suits text and double-quoted attributes, not single-quoted ones.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

SvgDrawing::SvgDrawing(double minX, double minY, double maxX, double maxY, int width, int margin,
                       int bottom)
    : minX_(minX), maxY_(maxY), width_(width), margin_(margin) {
    // The floor avoids a division by zero when all points share an x or a y.
    const double spanX = std::max(maxX - minX, 1e-12), spanY = std::max(maxY - minY, 1e-12);
    const double inner = width - 2.0 * margin;
    // The scale fits the width unless the height would exceed 1.25 times the inner width. With
    // width 800 and margin 20, `inner` is 760; a box 10 wide and 20 high would scale by 76 to 1520
    // pixels, over the limit of 950, so the scale becomes 47.5.
    scale_ = inner / spanX;
    // Tall boxes are kept no taller than wide, so the picture stays a page.
    if (spanY * scale_ > inner * 1.25) scale_ = inner * 1.25 / spanY;
    // `bottom` adds room below the map without affecting the scale; the 0.5 rounds to the nearest
    // pixel.
    height_ = static_cast<int>(spanY * scale_ + 2.0 * margin + bottom + 0.5);
}

double SvgDrawing::px(double x) const { return margin_ + (x - minX_) * scale_; }
// SVG's y grows downwards, so the axis is flipped: `maxY_` lands on the top margin.
double SvgDrawing::py(double y) const { return margin_ + (maxY_ - y) * scale_; }

void SvgDrawing::beginGroup(const std::string& id, const std::string& attributes) {
    body_ += "<g id=\"" + xmlEscaped(id) + "\" " + attributes + ">\n";
}
void SvgDrawing::endGroup() { body_ += "</g>\n"; }

// Carries no stroke of its own, so it shows only inside a group whose attributes set one.
void SvgDrawing::line(double x1, double y1, double x2, double y2) {
    body_ += "<line x1=\"" + num(px(x1)) + "\" y1=\"" + num(py(y1)) + "\" x2=\"" + num(px(x2)) +
             "\" y2=\"" + num(py(y2)) + "\"/>\n";
}

void SvgDrawing::polyline(const std::vector<std::pair<double, double>>& points,
                          const std::string& attributes) {
    body_ += "<polyline fill=\"none\" " + attributes + " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i)
        body_ += (i ? " " : "") + num(px(points[i].first)) + "," + num(py(points[i].second));
    body_ += "\"/>\n";
}

// The centre is in map coordinates but the radius is in pixels, so markers keep their size at any
// scale.
void SvgDrawing::circle(double x, double y, double radiusPx, const std::string& attributes,
                        const std::string& title) {
    body_ += "<circle cx=\"" + num(px(x)) + "\" cy=\"" + num(py(y)) + "\" r=\"" + num(radiusPx) +
             "\" " + attributes + "><title>" + xmlEscaped(title) + "</title></circle>\n";
}

void SvgDrawing::pixelRect(double x, double y, double w, double h, const std::string& attributes) {
    body_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
             num(h) + "\" " + attributes + "/>\n";
}

void SvgDrawing::pixelLine(double x1, double y1, double x2, double y2,
                           const std::string& attributes) {
    body_ += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
             num(y2) + "\" " + attributes + "/>\n";
}

void SvgDrawing::pixelText(double x, double y, const std::string& text,
                           const std::string& attributes) {
    body_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + attributes + ">" +
             xmlEscaped(text) + "</text>\n";
}

std::string SvgDrawing::finish() {
    const std::string w = std::to_string(width_), h = std::to_string(height_);
    // The viewBox equals the pixel size, so one unit is one pixel. The white background comes
    // first to lie beneath the body.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\">\n<rect width=\"100%\" height=\"100%\" "
           "fill=\"white\"/>\n" +
           body_ + "</svg>\n";
}

}  // namespace tool
