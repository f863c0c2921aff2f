#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/positioned_glyph.h"

#include <cstdint>
#include <vector>

namespace zr {

using ImagePatternHandle = uint16_t;
using TextureHandle = uint16_t;

// Stroke options: the join sits in the two low bits, the cap in the next two
// (the same order as the stroker's enums), and 0x10 turns anti-aliasing on.
using StrokeFlags = uint32_t;
using FillFlags = uint32_t;

struct DashParameters {
    float dashLength = 0.0f; // period in pixels
    float dashRatio = 0.0f;  // lit fraction of each period
    float dashOffset = 0.0f; // phase in pixels
};

// What a widget paints into. This version records the calls the text code
// makes, in order, so that they can be replayed or inspected; it stands in
// until draw lists record into the vector renderer's command lists.
class DrawList {
public:
    enum class Kind : uint8_t { Text, Quad, FillPath, FillPattern, StrokePath, StrokeDashed };

    struct Command {
        Kind kind = Kind::Quad;
        float x = 0, y = 0, w = 0, h = 0;
        FontPtr font;
        std::vector<PositionedGlyph> glyphs;
        qk::Color color;
        float width = 0;
        StrokeFlags flags = 0;
        DashParameters dash;
        ImagePatternHandle pattern = 0xFFFF;
        std::vector<qk::Vec2T<float>> path; // the current path when a fill or stroke was recorded
    };

    void text(float x, float y, Font* font, const PositionedGlyph* glyphs, unsigned count, qk::Color color) {
        Command c;
        c.kind = Kind::Text;
        c.x = x;
        c.y = y;
        c.font = FontPtr(font);
        c.glyphs.assign(glyphs, glyphs + count);
        c.color = color;
        commands.push_back(std::move(c));
    }
    void fillQuad(float x, float y, float w, float h, qk::Color color) {
        Command c;
        c.x = x;
        c.y = y;
        c.w = w;
        c.h = h;
        c.color = color;
        commands.push_back(std::move(c));
    }
    void beginPath() { path.clear(); }
    void moveTo(float x, float y) { path.push_back({x, y}); }
    void lineTo(float x, float y) { path.push_back({x, y}); }
    void rect(const qk::RectT<int>& r) {
        const float x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h);
        path.insert(path.end(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    }
    void fillPath(qk::Color color, FillFlags) { record(Kind::FillPath, color, 0, 0, {}, 0xFFFF); }
    void fillPath(ImagePatternHandle pattern, qk::Color tint, FillFlags) {
        record(Kind::FillPattern, tint, 0, 0, {}, pattern);
    }
    void strokePath(qk::Color color, float width, StrokeFlags flags) {
        record(Kind::StrokePath, color, width, flags, {}, 0xFFFF);
    }
    void strokePathDashed(qk::Color color, float width, StrokeFlags flags, const DashParameters& dash) {
        record(Kind::StrokeDashed, color, width, flags, dash, 0xFFFF);
    }
    ImagePatternHandle createImagePattern(float ox, float oy, float ex, float ey, float angle, TextureHandle texture) {
        patterns.push_back({ox, oy, ex, ey, angle, texture});
        return ImagePatternHandle(patterns.size() - 1);
    }
    void reset() {
        commands.clear();
        path.clear();
        patterns.clear();
    }

    struct Pattern {
        float ox, oy, ex, ey, angle;
        TextureHandle texture;
    };
    std::vector<Command> commands;
    std::vector<qk::Vec2T<float>> path;
    std::vector<Pattern> patterns;

private:
    void record(Kind kind, qk::Color color, float width, StrokeFlags flags, DashParameters dash,
                ImagePatternHandle pattern) {
        Command c;
        c.kind = kind;
        c.color = color;
        c.width = width;
        c.flags = flags;
        c.dash = dash;
        c.pattern = pattern;
        c.path = path;
        commands.push_back(std::move(c));
    }
};

} // namespace zr
