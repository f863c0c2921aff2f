#pragma once

#include <string_view>

// 2D affine matrices stored column by column (a b | c d | e f, so
// x' = a*x + c*y + e), plus the transform-list syntax of SVG attributes.
namespace zr::svg {

struct Transform {
    float m[6] = {1, 0, 0, 1, 0, 0};

    static Transform translation(float x, float y) { return {{1, 0, 0, 1, x, y}}; }
    static Transform scaling(float x, float y) { return {{x, 0, 0, y, 0, 0}}; }
    // inner first, then outer.
    static Transform compose(const Transform& outer, const Transform& inner);
    bool invert(Transform& out) const;
    void apply(float x, float y, float& outX, float& outY) const {
        outX = m[0] * x + m[2] * y + m[4];
        outY = m[1] * x + m[3] * y + m[5];
    }
    // The mean of the two axes' scale factors, for stroke widths.
    float averageScale() const;
};

// "matrix(...) translate(...) scale(...) rotate(...) skewX(...) skewY(...)",
// the leftmost applied last. Unknown parts are skipped.
Transform parseTransform(std::string_view text);

// A number at the start of text: sign, digits, fraction, exponent. Returns
// the characters used (0 when there is no number).
size_t parseNumber(std::string_view text, float& value);

} // namespace zr::svg
