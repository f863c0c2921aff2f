/*
 * Checks SVG parsing and rasterising in two ways. Drawing tests load a document through
 * BitmapLoaderNanoSVG, draw the geometry it should produce with cairo, and compare the two as
 * premultiplied pixels within a tolerance. Style, class and path tests stop at svg::parse and
 * inspect the shapes it returns, so antialiasing plays no part in them. The last test covers
 * output sizes, DPI, the caller's size limit and the loader's status for documents it refuses.
 */
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader_nano_svg.h"
#include "zr/graphics/image/svg_document.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace zr {
namespace {

constexpr double kPi = 3.14159265358979;

// Common form for both renderers, rows from top to bottom without padding, so that expectClose can
// compare them value by value.
struct Rendered {
    int width = 0;
    int height = 0;
    std::vector<double> premultiplied; // r, g, b, a in 0..255
};

// Runs the whole loader, from text to bitmap. A maxSize of {0, 0} sets no limit of the caller's.
// On failure it records a test failure and returns an empty 0 x 0 result.
Rendered renderSvg(const std::string& text, unsigned short dpi = 96, qk::Vec2T<int> maxSize = {0, 0}) {
    BitmapData bitmap;
    Rendered out;
    const int result = BitmapLoaderNanoSVG::loadFromMemory(reinterpret_cast<const unsigned char*>(text.data()),
                                                           static_cast<int>(text.size()), dpi, bitmap, maxSize);
    EXPECT_EQ(result, 0);
    if (result != 0) return out;
    out.width = bitmap.width;
    out.height = bitmap.height;
    for (int i = 0; i < bitmap.width * bitmap.height; ++i) {
        const unsigned char* p = bitmap.pixels + i * 4;
        const double a = p[3];
        // The loader's pixels have straight alpha while cairo's are premultiplied, so colour is
        // scaled here: 255 at alpha 128 becomes 128. This also makes the colour stored under fully
        // transparent pixels irrelevant.
        out.premultiplied.insert(out.premultiplied.end(), {p[0] * a / 255, p[1] * a / 255, p[2] * a / 255, a});
    }
    return out;
}

// The same geometry drawn with cairo directly.
Rendered renderCairo(int width, int height, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    // Pending drawing has to reach the image memory before it is read directly.
    cairo_surface_flush(surface);
    Rendered out{width, height, {}};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by the stride cairo reports, which need not be width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An ARGB32 pixel is a native-endian 32-bit word with alpha in the top byte. Reading
            // it as a word and shifting gives the same r, g, b, a order on any byte order.
            uint32_t word;
            std::memcpy(&word, data + y * stride + x * 4, 4);
            out.premultiplied.insert(out.premultiplied.end(),
                                     {static_cast<double>((word >> 16) & 0xFF), static_cast<double>((word >> 8) & 0xFF),
                                      static_cast<double>(word & 0xFF), static_cast<double>(word >> 24)});
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

// The sizes are asserted first because the loop indexes both vectors by the length of one. Two
// limits apply, on the 0 to 255 scale: the mean catches a wrong colour or a shifted shape, the
// maximum catches a small spot that the mean would hide. For a 16 x 16 image the 1024 differences
// must add up to less than 1024.
void expectClose(const Rendered& actual, const Rendered& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    double total = 0;
    double worst = 0;
    for (size_t i = 0; i < actual.premultiplied.size(); ++i) {
        const double d = std::fabs(actual.premultiplied[i] - expected.premultiplied[i]);
        total += d;
        worst = std::max(worst, d);
    }
    // Curves are flattened a little differently; edges may differ slightly.
    EXPECT_LT(total / static_cast<double>(actual.premultiplied.size()), 1.0);
    EXPECT_LT(worst, 60.0);
}

// Wraps a body in a root element of the given pixel size. The extra text lands among the root's
// attributes, which is how tests add a viewBox or a document-wide color.
std::string svg(int w, int h, const std::string& body, const std::string& extra = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" " + extra + ">" + body + "</svg>";
}

TEST(SvgRaster, DocumentsMatchTheSameGeometryDrawnDirectly) {
    struct Case {
        const char* name;
        std::string document;
        std::function<void(cairo_t*)> draw;
    };
    // Each lambda spells out in absolute coordinates, with explicit widths and colours, what the
    // document leaves to relative commands, transforms or SVG defaults. A mistake in the parser's
    // arithmetic is therefore not repeated in the reference.
    const Case cases[] = {
        {"rect", svg(16, 16, R"x(<rect x="2" y="3" width="10" height="6" fill="#f00"/>)x"),
         [](cairo_t* cr) {
             cairo_rectangle(cr, 2, 3, 10, 6);
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_fill(cr);
         }},
        {"lines absolute and relative",
         svg(20, 20, R"x(<path d="M2,2 L10 2 h6 v8 l-4,4 H2 V10 z" fill="none" stroke="blue" stroke-width="2"/>)x"),
         [](cairo_t* cr) {
             // The pen after each command: h6 goes from (10,2) to (16,2), v8 to (16,10), l-4,4 to
             // (12,14), H2 to (2,14) and V10 to (2,10).
             cairo_move_to(cr, 2, 2);
             cairo_line_to(cr, 10, 2);
             cairo_line_to(cr, 16, 2);
             cairo_line_to(cr, 16, 10);
             cairo_line_to(cr, 12, 14);
             cairo_line_to(cr, 2, 14);
             cairo_line_to(cr, 2, 10);
             cairo_close_path(cr);
             cairo_set_source_rgb(cr, 0, 0, 1);
             cairo_set_line_width(cr, 2);
             cairo_stroke(cr);
         }},
        {"cubic, smooth, quadratic, smooth quadratic",
         svg(32, 32, R"x(<path d="M2 16 C2 2 14 2 14 16 S26 30 26 16 M2 28 Q8 20 14 28 T26 28" fill="none" stroke="#000" stroke-width="1.5"/>)x"),
         [](cairo_t* cr) {
             cairo_move_to(cr, 2, 16);
             cairo_curve_to(cr, 2, 2, 14, 2, 14, 16);
             // S mirrors the previous second control point about the current point: (14,2) about
             // (14,16) gives (14,30).
             cairo_curve_to(cr, 14, 30, 26, 30, 26, 16);
             cairo_move_to(cr, 2, 28);
             // Cairo has no quadratic curves, so each becomes a cubic whose control points lie two
             // thirds of the way from its ends to the quadratic one. From (2,28) towards (8,20)
             // that is (2 + 4, 28 - 16/3). T mirrors (8,20) about (14,28) to (20,36), hence the
             // plus signs in the next curve.
             cairo_curve_to(cr, 2 + 4.0, 28 - 16.0 / 3, 14 - 4.0, 28 - 16.0 / 3, 14, 28);
             cairo_curve_to(cr, 14 + 4.0, 28 + 16.0 / 3, 26 - 4.0, 28 + 16.0 / 3, 26, 28);
             cairo_set_source_rgb(cr, 0, 0, 0);
             cairo_set_line_width(cr, 1.5);
             cairo_stroke(cr);
         }},
        {"arcs", svg(24, 24, R"x(<path d="M4 12 A8 8 0 0 1 20 12 a8 4 0 1 1 -16 0" fill="#0f0"/>)x"),
         [](cairo_t* cr) {
             // With y pointing down, growing angles run clockwise on screen, which matches sweep
             // flag 1. The first arc is the upper half of a circle of radius 8, from (4,12) to
             // (20,12).
             cairo_arc(cr, 12, 12, 8, kPi, 2 * kPi);
             cairo_save(cr);
             cairo_translate(cr, 12, 12);
             // Radius 4 under this scale gives the lower half ellipse with radii 8 and 4. The path
             // keeps the transformed points, so the scale can be undone before filling.
             cairo_scale(cr, 2, 1);
             cairo_arc(cr, 0, 0, 4, 0, kPi);
             cairo_restore(cr);
             cairo_set_source_rgb(cr, 0, 1, 0);
             cairo_fill(cr);
         }},
        {"shapes", svg(24, 24, R"x(<circle cx="6" cy="6" r="4" fill="red"/><ellipse cx="16" cy="6" rx="5" ry="3" fill="blue"/>
            <polygon points="2,22 8,14 14,22" fill="black"/><polyline points="16,14 22,22" stroke="red" fill="none"/>
            <line x1="16" y1="22" x2="22" y2="14" stroke="blue"/><rect x="14" y="10" width="8" height="3" rx="1.5" fill="gray"/>)x"),
         [](cairo_t* cr) {
             cairo_arc(cr, 6, 6, 4, 0, 2 * kPi);
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_fill(cr);
             cairo_save(cr);
             cairo_translate(cr, 16, 6);
             cairo_scale(cr, 5, 3);
             cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
             cairo_restore(cr);
             cairo_set_source_rgb(cr, 0, 0, 1);
             cairo_fill(cr);
             cairo_move_to(cr, 2, 22);
             cairo_line_to(cr, 8, 14);
             cairo_line_to(cr, 14, 22);
             cairo_close_path(cr);
             cairo_set_source_rgb(cr, 0, 0, 0);
             cairo_fill(cr);
             // SVG strokes are 1 wide unless told otherwise, whereas cairo starts at 2.
             cairo_set_line_width(cr, 1);
             cairo_move_to(cr, 16, 14);
             cairo_line_to(cr, 22, 22);
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_stroke(cr);
             cairo_move_to(cr, 16, 22);
             cairo_line_to(cr, 22, 14);
             cairo_set_source_rgb(cr, 0, 0, 1);
             cairo_stroke(cr);
             cairo_new_sub_path(cr);
             // With rx alone given, ry takes the same 1.5. The box spans 14 to 22 by 10 to 13, so
             // the corner centres are at x = 15.5 and 20.5, and both pairs share y = 11.5 because
             // the height is exactly twice the radius.
             cairo_arc(cr, 15.5, 11.5, 1.5, kPi, 1.5 * kPi);
             cairo_arc(cr, 20.5, 11.5, 1.5, 1.5 * kPi, 2 * kPi);
             cairo_arc(cr, 20.5, 11.5, 1.5, 0, 0.5 * kPi);
             cairo_arc(cr, 15.5, 11.5, 1.5, 0.5 * kPi, kPi);
             cairo_close_path(cr);
             cairo_set_source_rgb(cr, 128 / 255.0, 128 / 255.0, 128 / 255.0);
             cairo_fill(cr);
         }},
        {"nested transforms",
         svg(32, 32, R"x(<g transform="translate(4,2) scale(2)"><g transform="rotate(45 5 5)"><rect x="2" y="2" width="6" height="6" fill="#00f" opacity="0.5"/></g></g>)x"),
         [](cairo_t* cr) {
             cairo_translate(cr, 4, 2);
             cairo_scale(cr, 2, 2);
             // rotate(45 5 5) turns about (5,5), which is a move there, the turn, and the move
             // back. Transforms are applied from the outermost group inwards; another order would
             // put the square elsewhere.
             cairo_translate(cr, 5, 5);
             cairo_rotate(cr, kPi / 4);
             cairo_translate(cr, -5, -5);
             cairo_rectangle(cr, 2, 2, 6, 6);
             // A lone fill has nothing to overlap within its element, so opacity can be expressed
             // as the alpha of the colour.
             cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
             cairo_fill(cr);
         }},
        {"linear gradient with its transform",
         svg(32, 16, R"x(<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="16" y2="0" gradientTransform="translate(8 0)" spreadMethod="reflect">
            <stop offset="0" stop-color="#ff0000"/><stop offset="100%" stop-color="#0000ff" stop-opacity="0.5"/></linearGradient></defs>
            <rect width="32" height="16" fill="url(#g)"/>)x"),
         [](cairo_t* cr) {
             // gradientTransform shifts the axis from 0..16 to 8..24. The rect reaches 8 units
             // beyond it on both sides, which is where the reflected spread shows.
             cairo_pattern_t* p = cairo_pattern_create_linear(8, 0, 24, 0);
             cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
             cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 128 / 255.0);
             cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
             cairo_set_source(cr, p);
             cairo_rectangle(cr, 0, 0, 32, 16);
             cairo_fill(cr);
             cairo_pattern_destroy(p);
         }},
        {"radial gradient in the shape's box, defined after use",
         svg(20, 10, R"x(<rect x="2" y="0" width="16" height="10" fill="url(#r)"/>
            <radialGradient id="r"><stop offset="0.2" stop-color="white"/><stop offset="1" stop-color="black"/></radialGradient>)x"),
         [](cairo_t* cr) {
             // A gradient without coordinates is centred at 50% with a radius of 50% of the
             // shape's bounding box, written here in the unit square.
             cairo_pattern_t* p = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.5);
             cairo_pattern_add_color_stop_rgb(p, 0.2, 1, 1, 1);
             cairo_pattern_add_color_stop_rgb(p, 1, 0, 0, 0);
             cairo_matrix_t m;
             // Maps the unit square onto the rect: scale by 16 and 10, then move by (2,0). Cairo's
             // pattern matrix goes the other way, from user space to the pattern, so it has to be
             // inverted.
             cairo_matrix_init(&m, 16, 0, 0, 10, 2, 0);
             cairo_matrix_invert(&m);
             cairo_pattern_set_matrix(p, &m);
             cairo_set_source(cr, p);
             cairo_rectangle(cr, 2, 0, 16, 10);
             cairo_fill(cr);
             cairo_pattern_destroy(p);
         }},
        {"view box fitted and centred",
         svg(20, 10, R"x(<rect x="0" y="0" width="10" height="10" fill="red"/>)x", R"x(viewBox="0 0 10 10")x"),
         [](cairo_t* cr) {
             // The 10 x 10 view box fits a 20 x 10 canvas at scale min(2, 1) = 1, and the 10 units
             // left over are split, 5 on each side.
             cairo_rectangle(cr, 5, 0, 10, 10);
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_fill(cr);
         }},
        {"unknown elements and text are skipped, their children kept",
         svg(10, 10, R"x(<!-- note --><title>t</title><foo bar="1"><rect width="4" height="4" fill="red"/></foo><text x="1">Hi</text>)x"),
         [](cairo_t* cr) {
             cairo_rectangle(cr, 0, 0, 4, 4);
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_fill(cr);
         }},
        {"even-odd fill and dashes",
         svg(20, 20, R"x(<path fill-rule="evenodd" d="M2 2h16v16h-16z M6 6h8v8h-8z" fill="#000" stroke="#f00" stroke-dasharray="3 2" stroke-linecap="square"/>)x"),
         [](cairo_t* cr) {
             // Both squares run in the same direction, so the non-zero rule would fill the inner
             // one; even-odd leaves it as a hole. They also start at the same corners as in the
             // document, which keeps the dashes in step.
             cairo_rectangle(cr, 2, 2, 16, 16);
             cairo_rectangle(cr, 6, 6, 8, 8);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_set_source_rgb(cr, 0, 0, 0);
             cairo_fill_preserve(cr);
             const double dashes[] = {3, 2};
             cairo_set_dash(cr, dashes, 2, 0);
             // Square caps add half the stroke width to both ends of a dash, so 3 on and 2 off
             // shows as 4 painted and 1 open.
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
             cairo_set_line_width(cr, 1);
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_stroke(cr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered actual = renderSvg(c.document);
        // The canvas takes its size from the loaded bitmap, so this loop judges pixels alone;
        // sizes are covered by the SvgLoader test.
        expectClose(actual, renderCairo(actual.width, actual.height, c.draw));
    }
}

// Parses without drawing and returns the colour of the last shape, its top byte masked off. The
// result 0 means black, and is also what a document without shapes gives.
uint32_t fillOf(const std::string& document) {
    const auto parsed = svg::parse(document);
    EXPECT_TRUE(parsed);
    if (!parsed || parsed->shapes.empty()) return 0;
    return parsed->shapes.back().fill.color & 0xFFFFFF;
}

// Fills as the document keeps them: 0xBBGGRR.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// A document body and the fill of its last shape.
struct FillCase {
    const char* name;
    std::string body;
    uint32_t fill;
};

TEST(SvgClassRules, OrderAndPrecedence) {
    // These orders are the parser's own and not the CSS cascade. Class rules take effect where the
    // class attribute stands among the others, so a later fill attribute overrides them; tokens
    // apply from left to right, so class="b a" ends with the rule for a; and of several rules for
    // one class the first is kept. Applying CSS precedence instead would break several of these
    // cases.
    const FillCase cases[] = {
        {"a rule for two classes", R"x(<style>.a, .b { fill: red }</style><path class="b" d="M0 0h4v4z"/>)x", kRed},
        {"the earliest rule for a class wins",
         R"x(<style>.a { fill: red } .a { fill: blue }</style><path class="a" d="M0 0h4v4z"/>)x", kRed},
        {"an attribute after class wins", R"x(<style>.a { fill: red }</style><path class="a" fill="blue" d="M0 0h4v4z"/>)x",
         kBlue},
        {"an attribute before class loses",
         R"x(<style>.a { fill: red }</style><path fill="blue" class="a" d="M0 0h4v4z"/>)x", kRed},
        {"a later class token wins",
         R"x(<style>.a { fill: red } .b { fill: #00ff00 }</style><path class="b a" d="M0 0h4v4z"/>)x", kRed},
        {"groups pass rules on",
         R"x(<style>.g { fill: #0f0 }</style><g class="g"><path d="M0 0h4v4z"/></g>)x", kGreen},
        {"element selectors are skipped, descendant selectors keep the class",
         R"x(<style>path { fill: blue } g .a { fill: #0f0 }</style><path class="a" d="M0 0h4v4z"/>)x", kGreen},
        {"rules only apply after their style element",
         R"x(<path class="a" d="M0 0h4v4z"/><style>.a { fill: blue }</style>)x", 0},
        {"a style inside defs counts",
         R"x(<defs><style>.a{fill:blue;stroke:none}</style></defs><path class="a" d="M0 0h4v4z"/>)x", kBlue},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(fillOf(svg(4, 4, c.body)), c.fill) << c.name;

    // Only the first 32 class names of one block make rules.
    std::string many = "<style>";
    for (int i = 0; i < 40; ++i)
        many += ".c" + std::to_string(i) + (i < 39 ? ", " : "");
    many += " { fill: red }</style>";
    // Names count from c0, so c31 is the 32nd and still gets the rule, while c32 is the 33rd and
    // keeps the default black.
    EXPECT_EQ(fillOf(svg(4, 4, many + R"x(<path class="c31" d="M0 0h4v4z"/>)x")), kRed);
    EXPECT_EQ(fillOf(svg(4, 4, many + R"x(<path class="c32" d="M0 0h4v4z"/>)x")), 0u);
}

// currentColor paints with the element's color property, whichever
// attribute, style or rule set it, and black without one.
TEST(SvgPaint, CurrentColorIsTheColorProperty) {
    // In the second case color follows the fill that refers to it, so currentColor cannot be
    // resolved while attributes are still being read. That case also spells the keyword in lower
    // case.
    const FillCase cases[] = {
        {"the attribute", R"x(<path color="red" fill="currentColor" d="M0 0h4v4z"/>)x", kRed},
        {"color written after fill", R"x(<path fill="currentcolor" color="#00ff00" d="M0 0h4v4z"/>)x", kGreen},
        {"from the group", R"x(<g color="red"><path fill="currentColor" d="M0 0h4v4z"/></g>)x", kRed},
        {"a style and a rule", R"x(<style>.a { fill: currentColor }</style><path class="a" style="color: #0f0" d="M0 0h4v4z"/>)x",
         kGreen},
        {"no color is black", R"x(<path fill="currentColor" d="M0 0h4v4z"/>)x", 0},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(fillOf(svg(4, 4, c.body)), c.fill) << c.name;
}

// A stop's currentColor is the stop's color property, which it inherits
// from its gradient and the gradient from the elements around it: drawn,
// the gradient runs between the colours so found.
TEST(SvgPaint, GradientStopsTakeCurrentColorFromTheirGradientAndItsAncestors) {
    struct Case {
        const char* name;
        std::string document;
        // Colours expected at the left and right edge of the rect, as r, g, b from 0 to 1.
        double from[3], to[3];
    };
    // The gradient, its attributes and stops put where `around` holds {},
    // and a rect it fills.
    const auto withStops = [](std::string around, const std::string& gradient, const std::string& stops) {
        // The wrapper text must contain {}: without it, find returns npos and replace throws
        // std::out_of_range.
        around.replace(around.find("{}"), 2, "<linearGradient id=\"g\" " + gradient + ">" + stops + "</linearGradient>");
        return around + "<rect width=\"16\" height=\"4\" fill=\"url(#g)\"/>";
    };
    // The second stop is a fixed blue, so a difference between cases that share these stops comes
    // from the first stop's inherited colour.
    const std::string plainStops =
        R"x(<stop offset="0" stop-color="currentColor"/><stop offset="1" stop-color="#0000ff"/>)x";
    const Case cases[] = {
        {"the gradient's color", svg(16, 4, withStops("<defs>{}</defs>", R"x(color="#ff0000")x", plainStops)),
         {1, 0, 0}, {0, 0, 1}},
        {"the gradient's color in its style",
         svg(16, 4, withStops("<defs>{}</defs>", R"x(style="color: #00ff00")x",
                              R"x(<stop offset="0" style="stop-color: currentColor"/><stop offset="1" stop-color="#00f"/>)x")),
         {0, 1, 0}, {0, 0, 1}},
        {"the stop's own color, given after stop-color, before the gradient's",
         svg(16, 4, withStops("<defs>{}</defs>", R"x(color="#ff0000")x",
                              R"x(<stop offset="0" stop-color="currentColor" color="#00ff00"/><stop offset="1" stop-color="currentColor"/>)x")),
         {0, 1, 0}, {1, 0, 0}},
        {"the definitions' color", svg(16, 4, withStops(R"x(<defs color="#00ff00">{}</defs>)x", "", plainStops)),
         {0, 1, 0}, {0, 0, 1}},
        {"a group's inside the definitions",
         svg(16, 4, withStops(R"x(<defs color="#00ff00"><g color="#ff0000">{}</g></defs>)x", "", plainStops)),
         {1, 0, 0}, {0, 0, 1}},
        {"the document's", svg(16, 4, withStops("<defs>{}</defs>", "", plainStops), R"x(color="#00ff00")x"),
         {0, 1, 0}, {0, 0, 1}},
        {"none is black", svg(16, 4, withStops("<defs>{}</defs>", "", plainStops)), {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered actual = renderSvg(c.document);
        expectClose(actual, renderCairo(16, 4, [&c](cairo_t* cr) {
                        // The gradients give no coordinates, so they run across the width of the
                        // box they fill, here from x = 0 to 16.
                        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 16, 0);
                        cairo_pattern_add_color_stop_rgb(p, 0, c.from[0], c.from[1], c.from[2]);
                        cairo_pattern_add_color_stop_rgb(p, 1, c.to[0], c.to[1], c.to[2]);
                        cairo_set_source(cr, p);
                        cairo_rectangle(cr, 0, 0, 16, 4);
                        cairo_fill(cr);
                        cairo_pattern_destroy(p);
                    }));
    }
}

// What a gradient or a group inside the definitions sets ends with them:
// shapes after them inherit from their own ancestors.
TEST(SvgPaint, DefinitionsLeaveTheInheritanceOfLaterShapesAlone) {
    const FillCase cases[] = {
        {"after a gradient with stops",
         R"x(<g color="#00ff00"><defs><linearGradient id="a" color="red"><stop stop-color="currentColor"/></linearGradient></defs><path fill="currentColor" d="M0 0h4v4z"/></g>)x",
         kGreen},
        {"after a gradient written as an empty element",
         R"x(<g color="#00ff00"><linearGradient id="b" color="red" href="#a"/><path fill="currentColor" d="M0 0h4v4z"/></g>)x",
         kGreen},
        {"after groups inside the definitions",
         R"x(<g color="#00ff00"><defs color="red"><g color="blue"><g/></g></defs><path fill="currentColor" d="M0 0h4v4z"/></g>)x",
         kGreen},
        {"shapes inside the definitions are not drawn",
         R"x(<path fill="red" d="M0 0h4v4z"/><defs><g><path fill="blue" d="M0 0h4v4z"/></g></defs>)x", kRed},
    };
    // In the first three cases the path should find green on its enclosing group. A red or blue
    // result means a color set by the gradient, the defs or a group inside it was still in force
    // after that element had closed.
    for (const FillCase& c : cases)
        EXPECT_EQ(fillOf(svg(4, 4, c.body)), c.fill) << c.name;
}

TEST(SvgClassRules, ClassListsAreKeptOnShapesUpTo127Characters) {
    // 126 characters plus the separating space make 127, so nothing of the inner class fits. The
    // expected list is the group's name with that space still at its end, whereas the short pair
    // joins up as "outer inner", ancestors first.
    const std::string group(126, 'x');
    const auto parsed = svg::parse(svg(4, 4, "<g class=\"outer\"><path class=\"inner\" d=\"M0 0h1v1z\"/></g><g class=\"" +
                                                 group + "\"><path class=\"more\" d=\"M0 0h1v1z\"/></g>"));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->shapes.size(), 2u);
    EXPECT_EQ(parsed->shapes[0].classes, "outer inner");
    EXPECT_EQ(parsed->shapes[1].classes, group + " ");
}

TEST(SvgPaths, ArcsBeyondTheRangeOfTheirArithmeticEndAsLines) {
    // A float ends near 3.4e38, so squaring radii or distances of this size overflows to infinity,
    // and squaring 2e-38 falls to zero. Either could turn the arc's centre and angles into
    // infinities or NaN.
    const char* const arcs[] = {
        "M0 0 A 1e38 1e38 0 0 1 3e38 -3e38",
        "M0 0 A 1 1 0 0 1 3e38 3e38",
        "M-1e38 0 A 3e38 1 45 1 0 1e38 2",
        "M1 1 A 2e-38 3e38 90 1 1 -3e38 -3e38",
    };
    for (const char* arc : arcs) {
        const auto parsed = svg::parse(svg(4, 4, std::string("<path d=\"") + arc + "\"/>"));
        ASSERT_TRUE(parsed) << arc;
        ASSERT_EQ(parsed->shapes.size(), 1u) << arc;
        ASSERT_FALSE(parsed->shapes[0].paths.empty()) << arc;
        // Looks at every stored coordinate, control points included, since a single non-finite
        // value would be passed on to whatever draws the path.
        for (const svg::Path& path : parsed->shapes[0].paths)
            for (float point : path.points)
                EXPECT_TRUE(std::isfinite(point)) << arc;
    }
}

TEST(SvgLoader, SizesFollowDpiAndTheLimits) {
    const std::string document = svg(100, 50, R"x(<rect width="100" height="50" fill="red"/>)x");
    // Sizes scale by dpi / 96, so 192 doubles 100 x 50.
    const Rendered doubled = renderSvg(document, 192);
    EXPECT_EQ(doubled.width, 200);
    EXPECT_EQ(doubled.height, 100);
    // 300 dpi would give 312.5 x 156.25. Fitting that into 64 x 64 keeps the proportions, so the
    // width decides and the height becomes 32.
    const Rendered fitted = renderSvg(document, 300, {64, 64});
    EXPECT_EQ(fitted.width, 64);
    EXPECT_EQ(fitted.height, 32);
    // Physical units at 96 dpi: half an inch is 48 pixels, and 3 points are 3 * 96 / 72 = 4.
    const Rendered inches = renderSvg(R"x(<svg width="0.5in" height="3pt"><rect width="9" height="9"/></svg>)x");
    EXPECT_EQ(inches.width, 48);
    EXPECT_EQ(inches.height, 4);

    BitmapData bitmap;
    // A width of 9000 is refused although the caller sets no limit, so the loader has a bound of
    // its own. It answers with 2, the same status as for text that holds no svg element.
    const std::string huge = svg(9000, 10, "");
    EXPECT_EQ(BitmapLoaderNanoSVG::loadFromMemory(reinterpret_cast<const unsigned char*>(huge.data()),
                                                  static_cast<int>(huge.size()), 96, bitmap, {0, 0}),
              2);
    const std::string none = "<html></html>";
    EXPECT_EQ(BitmapLoaderNanoSVG::loadFromMemory(reinterpret_cast<const unsigned char*>(none.data()),
                                                  static_cast<int>(none.size()), 96, bitmap, {0, 0}),
              2);
}

} // namespace
} // namespace zr
