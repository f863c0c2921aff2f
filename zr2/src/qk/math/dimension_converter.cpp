/*
 * Scales lengths between two DPI values, and reads lengths from text. Vectors and rects go through
 * scaleInt or unscaleInt per component, edges through convertEdge, and the pxToDip direction just
 * swaps the two DPIs. The text readers parse the leading number and scale it unless the text ends
 * in px.
 */
#include "qk/math/dimension_converter.h"

#include <cstdlib>
#include <limits>

#include "qk/math/saturate.h"
#include "qk/string/number_text.h"

namespace qk {

namespace {

// Values at or below this are markers, never lengths.
constexpr int kLowestIntLength = -5554;
constexpr double kMarkerLimit = -5555.0;
constexpr int kMaxNumberChars = 63;

// The first two tests let zero and markers through; equal DPIs skip the arithmetic, even when both
// are 0.
bool intPasses(int v, uint16_t from, uint16_t to) {
    return v == 0 || v < kLowestIntLength || from == to;
}

int convertInt(int v, uint16_t from, uint16_t to) {
    if (intPasses(v, from, to)) {
        return v;
    }
    if (from == 0) {
        return 0;
    }
    // The product needs 64 bits. Half the divisor is added whatever the sign, then division
    // truncates toward zero: from 96 to 120, 3 gives 408 / 96 = 4 and -3 gives -312 / 96 = -3.
    int64_t scaled = (int64_t(v) * to + from / 2) / from;
    // Only the top needs a check: the lowest length to get here is -5554, and -5554 * 65535 still
    // fits an int.
    return scaled > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(scaled);
}

int16_t convertEdge(int16_t v, uint16_t from, uint16_t to) {
    if (intPasses(v, from, to)) {
        return v;
    }
    if (from == 0) {
        return 0;
    }
    // Fits 32 bits: |v| <= 32768 and to, from / 2 < 65536.
    int32_t scaled = (int32_t(v) * int32_t(to) + int32_t(from / 2)) / int32_t(from);
    // Saturates instead of wrapping in 16 bits: 20000 from 96 to 192 would be 40000 and becomes
    // 32767.
    if (scaled > 32767) {
        return 32767;
    }
    return scaled < -32767 ? int16_t(-32767) : int16_t(scaled);
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The leading number characters, at most 63, as a terminated copy.
struct NumberPrefix {
    char text[kMaxNumberChars + 1];

    explicit NumberPrefix(std::string_view source) {
        size_t n = 0;
        // A string_view need not be terminated, which strtol requires, hence the copy. The limit
        // of 63 leaves room for the terminator; "10px" is cut to "10".
        while (n < source.size() && n < size_t(kMaxNumberChars) && isNumberChar(source[n])) {
            text[n] = source[n];
            ++n;
        }
        text[n] = '\0';
    }
};

bool endsInPx(std::string_view text) {
    return text.ends_with(std::string_view("px"));
}

} // namespace

int DimensionConverter::scaleInt(int v) const {
    return convertInt(v, srcDpi, dstDpi);
}

int DimensionConverter::unscaleInt(int v) const {
    return convertInt(v, dstDpi, srcDpi);
}

float DimensionConverter::scaleFloat(float v) const {
    // The negated comparison is also true for NaN, which is returned unchanged.
    if (!(v > float(kMarkerLimit)) || v == 0.0f || srcDpi == dstDpi) {
        return v;
    }
    return float(dstDpi) * v / float(srcDpi);
}

double DimensionConverter::scaleDouble(double v) const {
    if (!(v > kMarkerLimit) || v == 0.0 || srcDpi == dstDpi) {
        return v;
    }
    return v * double(dstDpi) / double(srcDpi);
}

int DimensionConverter::scaleDoubleToInt(double v) const {
    const double scaled = scaleDouble(v);
    // Moves half a unit away from zero before the conversion to int: 2.5 becomes 3 and -2.5
    // becomes -3.
    return saturateToInt(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
}

Vec2T<int> DimensionConverter::dipToPx(Vec2T<int> v) const {
    return Vec2T<int>(scaleInt(v.x), scaleInt(v.y));
}

RectT<int> DimensionConverter::dipToPx(const RectT<int>& r) const {
    // Width and height are scaled on their own, not from the far edge: from 96 to 120, x 1 and w 1
    // stay 1 and 1, while an edge at 2 would scale to 3.
    return RectT<int>(scaleInt(r.x), scaleInt(r.y), scaleInt(r.w), scaleInt(r.h));
}

EdgeInset DimensionConverter::dipToPx(const EdgeInset& e) const {
    return EdgeInset(convertEdge(e.left, srcDpi, dstDpi), convertEdge(e.top, srcDpi, dstDpi),
                     convertEdge(e.right, srcDpi, dstDpi), convertEdge(e.bottom, srcDpi, dstDpi));
}

Vec2T<int> DimensionConverter::pxToDip(Vec2T<int> v) const {
    return Vec2T<int>(unscaleInt(v.x), unscaleInt(v.y));
}

RectT<int> DimensionConverter::pxToDip(const RectT<int>& r) const {
    return RectT<int>(unscaleInt(r.x), unscaleInt(r.y), unscaleInt(r.w), unscaleInt(r.h));
}

EdgeInset DimensionConverter::pxToDip(const EdgeInset& e) const {
    return EdgeInset(convertEdge(e.left, dstDpi, srcDpi), convertEdge(e.top, dstDpi, srcDpi),
                     convertEdge(e.right, dstDpi, srcDpi), convertEdge(e.bottom, dstDpi, srcDpi));
}

int DimensionConverter::getPxFromString(std::string_view text, int defaultValue) const {
    if (!is_start_of_number(text)) {
        return defaultValue;
    }
    // strtol instead of atoi: the same digits, with a defined result when
    // they overflow.
    int v = int(std::strtol(NumberPrefix(text).text, nullptr, 10));
    // Only the ending is tested, in lower case: "10px" gives 10 at any DPI, while "10PX" is
    // scaled.
    return endsInPx(text) ? v : scaleInt(v);
}

float DimensionConverter::getPxFromStringF(std::string_view text, float defaultValue) const {
    if (!is_start_of_number(text)) {
        return defaultValue;
    }
    double read = 0;
    readNumber(text, read);
    auto v = float(read);
    return endsInPx(text) ? v : scaleFloat(v);
}

double DimensionConverter::getPxFromStringD(std::string_view text, double defaultValue) const {
    if (!is_start_of_number(text)) {
        return defaultValue;
    }
    double v = 0;
    readNumber(text, v);
    return endsInPx(text) ? v : scaleDouble(v);
}

} // namespace qk
