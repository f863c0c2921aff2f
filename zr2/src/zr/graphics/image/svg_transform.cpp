/*
 * Does the affine matrix arithmetic and reads numbers and transform lists from attribute text.
 * parseTransform walks the list, collects the arguments of each function with parseNumber, builds
 * one matrix for it and folds that into the result through compose. Both parsers work on views
 * without copying, and parseNumber reports how far it got so that callers can advance.
 */
#include "zr/graphics/image/svg_transform.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zr::svg {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ',';
}

} // namespace

// Multiplies outer by inner column by column; only the last column also picks up the outer
// translation. Outer translate(10,0) with inner scale 2 sends x = 3 to 16.
Transform Transform::compose(const Transform& outer, const Transform& inner) {
    const float* o = outer.m;
    const float* i = inner.m;
    return {{o[0] * i[0] + o[2] * i[1], o[1] * i[0] + o[3] * i[1], o[0] * i[2] + o[2] * i[3],
             o[1] * i[2] + o[3] * i[3], o[0] * i[4] + o[2] * i[5] + o[4], o[1] * i[4] + o[3] * i[5] + o[5]}};
}

// When this returns false, out is left untouched. It must be a different object, since m is still
// read after out.m is partly written.
bool Transform::invert(Transform& out) const {
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[2]) * m[1];
    // The limit is absolute: a scale of 1e-7 on both axes has determinant 1e-14 and counts as not
    // invertible.
    if (std::fabs(det) < 1e-12) return false;
    const double inv = 1.0 / det;
    out.m[0] = static_cast<float>(m[3] * inv);
    out.m[1] = static_cast<float>(-m[1] * inv);
    out.m[2] = static_cast<float>(-m[2] * inv);
    out.m[3] = static_cast<float>(m[0] * inv);
    // The translation is the negated original one passed through the inverse: scale 2 with offset
    // 10 gives (0 - 2 * 10) / 4 = -5.
    out.m[4] = static_cast<float>((static_cast<double>(m[2]) * m[5] - static_cast<double>(m[3]) * m[4]) * inv);
    out.m[5] = static_cast<float>((static_cast<double>(m[1]) * m[4] - static_cast<double>(m[0]) * m[5]) * inv);
    return true;
}

// Uses the lengths of the matrix rows, so a pure rotation gives 1 and scale(2,4) gives 3.
float Transform::averageScale() const {
    const float sx = std::sqrt(m[0] * m[0] + m[2] * m[2]);
    const float sy = std::sqrt(m[1] * m[1] + m[3] * m[3]);
    return (sx + sy) * 0.5f;
}

// Finds the extent of the number by hand, then converts just that part. When it returns 0, value
// is not written.
size_t parseNumber(std::string_view text, float& value) {
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const size_t digitsStart = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    bool any = pos > digitsStart;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const size_t fractionStart = pos;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        any = any || pos > fractionStart;
    }
    // A lone sign or point is no number, while "5." and ".5" both are.
    if (!any) return 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exp = pos + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        // An e counts as an exponent only with a digit behind it, so "2em" yields 2 and leaves
        // "em" unread.
        if (exp < text.size() && isDigit(text[exp])) {
            while (exp < text.size() && isDigit(text[exp]))
                ++exp;
            pos = exp;
        }
    }
    // Read without the locale, which may want a decimal comma.
    const size_t skipPlus = text[0] == '+' ? 1 : 0;
    // A number out of range, such as 1e99, becomes 0 but its characters still count as used, so
    // callers carry on behind it.
    if (std::from_chars(text.data() + skipPlus, text.data() + pos, value).ec != std::errc()) value = 0.0f;
    if (!std::isfinite(value)) value = 0.0f;
    return pos;
}

Transform parseTransform(std::string_view text) {
    Transform result;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos]))
            ++pos;
        const size_t nameStart = pos;
        while (pos < text.size() && text[pos] != '(' && !isSeparator(text[pos]))
            ++pos;
        const std::string_view name = text.substr(nameStart, pos - nameStart);
        while (pos < text.size() && isSeparator(text[pos]))
            ++pos;
        // A word without a parenthesis is passed over, and the loop resumes at the next word.
        if (pos >= text.size() || text[pos] != '(') {
            if (name.empty()) ++pos;
            continue;
        }
        ++pos;
        float args[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        while (pos < text.size() && text[pos] != ')') {
            if (isSeparator(text[pos])) {
                ++pos;
                continue;
            }
            float value = 0;
            const size_t used = parseNumber(text.substr(pos), value);
            // Stepping over a stray character guarantees progress: "rotate(45deg)" still reads 45.
            if (used == 0) {
                ++pos;
                continue;
            }
            // Numbers past the sixth are consumed but not stored, which protects the array.
            if (count < 6) args[count++] = value;
            pos += used;
        }
        // Skips the closing parenthesis; at the end of the text it may be absent, so "scale(2"
        // still applies.
        if (pos < text.size()) ++pos;
        Transform t;
        constexpr float kDegrees = 3.14159265358979f / 180.0f;
        if (name == "matrix" && count == 6) {
            t = {{args[0], args[1], args[2], args[3], args[4], args[5]}};
        } else if (name == "translate" && count >= 1) {
            t = Transform::translation(args[0], count > 1 ? args[1] : 0.0f);
        } else if (name == "scale" && count >= 1) {
            // A single factor applies to both axes, whereas a single translate argument leaves y
            // at 0.
            t = Transform::scaling(args[0], count > 1 ? args[1] : args[0]);
        } else if (name == "rotate" && count >= 1) {
            const float c = std::cos(args[0] * kDegrees);
            const float s = std::sin(args[0] * kDegrees);
            t = {{c, s, -s, c, 0, 0}};
            if (count >= 3) {
                // Moves the pivot to the origin, rotates and moves back: rotate(90,10,0) keeps
                // (10,0) in place and sends (11,0) to (10,1).
                t = Transform::compose(Transform::translation(args[1], args[2]),
                                       Transform::compose(t, Transform::translation(-args[1], -args[2])));
            }
        } else if (name == "skewX" && count >= 1) {
            t = {{1, 0, std::tan(args[0] * kDegrees), 1, 0, 0}};
        } else if (name == "skewY" && count >= 1) {
            t = {{1, std::tan(args[0] * kDegrees), 0, 1, 0, 0}};
        } else {
            // Unknown names and too few arguments leave the result as it was.
            continue;
        }
        // The new matrix goes in as the inner one: "scale(2) translate(10)" takes x = 3 to 13 and
        // then to 26.
        result = Transform::compose(result, t);
    }
    return result;
}

} // namespace zr::svg
