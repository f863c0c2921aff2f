#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A parsed SVG document as shapes of cubic paths in the picture's pixel
// space (96 per inch), ready to be rasterised.
namespace zr::svg {

enum class PaintType : uint8_t { None, Color, LinearGradient, RadialGradient };
enum class Spread : uint8_t { Pad, Reflect, Repeat };
enum class LineJoin : uint8_t { Miter, Round, Bevel };
enum class LineCap : uint8_t { Butt, Round, Square };
enum class FillRule : uint8_t { NonZero, EvenOdd };

struct GradientStop {
    uint32_t color; // R in the low byte, straight alpha
    float offset;
};

// Linear gradients run from (x1, y1) to (x2, y2), radial ones are the circle
// (cx, cy, r) with focus (fx, fy); all in gradient space, which xform maps
// to picture space.
struct Gradient {
    float xform[6] = {1, 0, 0, 1, 0, 0};
    Spread spread = Spread::Pad;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float cx = 0, cy = 0, r = 0, fx = 0, fy = 0;
    std::vector<GradientStop> stops;
};

struct Paint {
    PaintType type = PaintType::None;
    uint32_t color = 0;
    std::shared_ptr<const Gradient> gradient;
};

struct Path {
    // The start point, then three points per cubic segment.
    std::vector<float> points;
    bool closed = false;
    float bounds[4] = {0, 0, 0, 0};
};

struct Shape {
    std::string id;
    std::string classes; // the element's class list, its groups' first
    Paint fill;
    Paint stroke;
    float opacity = 1.0f;
    float strokeWidth = 1.0f;
    float strokeDashOffset = 0.0f;
    std::vector<float> strokeDashArray;
    LineJoin lineJoin = LineJoin::Miter;
    LineCap lineCap = LineCap::Butt;
    float miterLimit = 4.0f;
    FillRule fillRule = FillRule::NonZero;
    bool visible = true;
    float bounds[4] = {0, 0, 0, 0};
    std::vector<Path> paths;
};

struct Document {
    float width = 0.0f;
    float height = 0.0f;
    std::vector<Shape> shapes;
};

// Parses text (no need for a terminator). Lengths in units are converted at
// dpi per inch. Null when the text holds no svg element.
std::unique_ptr<Document> parse(std::string_view text, float dpi = 96.0f);

} // namespace zr::svg
