// A small SVG document: drawing in world coordinates (x east, y north) mapped
// onto a picture of fixed width, plus decorations placed in pixels.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tool {

class SvgDrawing {
public:
    // The world box [minX, maxX] x [minY, maxY] fills `width` pixels less the
    // margins, aspect kept; `bottom` extra pixels below it hold a legend.
    SvgDrawing(double minX, double minY, double maxX, double maxY, int width, int margin,
               int bottom);

    double pixelsPerUnit() const { return scale_; }
    int width() const { return width_; }
    int height() const { return height_; }
    double px(double x) const;
    double py(double y) const;

    // attributes: raw SVG attributes such as stroke="#ccc" (written as given).
    void beginGroup(const std::string& id, const std::string& attributes);
    void endGroup();
    void line(double x1, double y1, double x2, double y2);
    void polyline(const std::vector<std::pair<double, double>>& points,
                  const std::string& attributes);
    void circle(double x, double y, double radiusPx, const std::string& attributes,
                const std::string& title);
    // In pixels.
    void pixelRect(double x, double y, double w, double h, const std::string& attributes);
    void pixelLine(double x1, double y1, double x2, double y2, const std::string& attributes);
    void pixelText(double x, double y, const std::string& text, const std::string& attributes);

    std::string finish();

private:
    std::string body_;
    double minX_, maxY_, scale_;
    int width_, height_, margin_;
};

// Text made safe for XML character data and attribute values.
std::string xmlEscaped(const std::string& text);

}  // namespace tool
