#pragma once

#include "qk/math/color.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The SVG parser draws shapes only, so text elements and the gradients they
// fill with are read from the raw document text by a separate forward scan
// over its bytes. It builds no tree, reads presentation attributes only and
// never fails: what it does not recognise it skips. Any thread; the text is
// outside input.
namespace zr {

struct SvgGradient {
    static constexpr int kMaxStops = 8;
    static constexpr int kIdSize = 40;
    struct Stop {
        float offset = 0.0f;
        qk::Color color;
    };

    char id[kIdSize] = {}; // zero-terminated, at most 39 characters
    uint8_t radial = 0;
    uint8_t userSpace = 0; // gradientUnits="userSpaceOnUse"
    float x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    Stop stops[kMaxStops];
    int32_t stopCount = 0;
};

// One line of text with its own position, font and fill. Its texts are byte
// ranges of the text pool the scan filled.
struct SvgTextRun {
    float x = 0.0f, y = 0.0f;
    float fontSize = 12.0f;
    float letterSpacing = 0.0f;
    qk::Color fill{0xFF000000u};
    // The color attribute: what a fill of currentColor takes.
    qk::Color color{0xFF000000u};
    int16_t gradientIndex = -1; // a linear gradient of the gradient list
    int16_t fontWeight = 400;
    uint8_t anchor = 0; // 0 start, 1 middle, 2 end
    uint8_t italic = 0;
    uint8_t hasFill = 1;
    uint32_t textOffset = 0, textLength = 0;
    uint32_t familyOffset = 0, familyLength = 0;
    // The classes of the enclosing groups, outermost first, space-separated.
    uint32_t classOffset = 0, classLength = 0;
};

using SvgTextPool = std::vector<char>;

// Empties gradients and fills them with the linear and radial gradients that
// have an id, in document order.
void parseSvgGradients(const char* text, int length, std::vector<SvgGradient>& gradients);

// Empties runs and pool and fills them with the visible text of text and
// tspan elements outside defs, symbol, clipPath, mask and pattern. Fill
// references are looked up in gradients, so parse those first.
void extractSvgTextRuns(const char* text, int length, std::vector<SvgTextRun>& runs, SvgTextPool& pool,
                        const std::vector<SvgGradient>& gradients);

inline std::string_view svgPoolText(const SvgTextPool& pool, uint32_t offset, uint32_t length) {
    return length == 0 ? std::string_view() : std::string_view(pool.data() + offset, length);
}

namespace svgtext {

// The quoted value of attribute name inside [start, end): a view with a null
// data pointer when the attribute is absent, so an empty value still counts
// as present.
std::string_view attr(const char* start, const char* end, std::string_view name);
// A leading decimal number (sign, digits, optional fraction; no exponent,
// trailing units ignored), or fallback when no digit is found.
float parseFloat(std::string_view text, float fallback);
// The length of the container element name (defs, symbol, clipPath, mask,
// pattern) starting at position, 0 when none starts there.
int skipContainerNameLen(const char* position, const char* end);
void applyRunAttrs(const char* start, const char* end, SvgTextRun& run, SvgTextPool& pool,
                   const std::vector<SvgGradient>& gradients);

} // namespace svgtext

} // namespace zr
