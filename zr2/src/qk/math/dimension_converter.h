#pragma once

#include <cstdint>
#include <string_view>

#include "qk/math/edge_inset.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"

namespace zr {
class ZRValue;
}

namespace qk {

// Converts between design units at srcDpi and pixels at dstDpi. Zero and
// values <= -5555 pass through unchanged because they are sentinels (e.g.
// "not set"), not lengths. Text with a "px" suffix is taken as pixels
// already. Plain aggregate; set the two fields directly (srcDpi is the low
// 16 bits of the pair, dstDpi the high).
struct DimensionConverter {
    uint16_t srcDpi = 0;
    uint16_t dstDpi = 0;

    Vec2T<int> dipToPx(Vec2T<int> v) const;
    RectT<int> dipToPx(const RectT<int>& r) const;
    EdgeInset dipToPx(const EdgeInset& e) const;
    Vec2T<int> pxToDip(Vec2T<int> v) const;
    RectT<int> pxToDip(const RectT<int>& r) const;
    EdgeInset pxToDip(const EdgeInset& e) const;

    // A dimension text such as "12", "-3.5" or "10px"; defaultValue when the
    // text does not start like a number. The int form reads the number with
    // atoi, so it ignores a fraction and an exponent.
    int getPxFromString(std::string_view text, int defaultValue) const;
    float getPxFromStringF(std::string_view text, float defaultValue) const;
    double getPxFromStringD(std::string_view text, double defaultValue) const;

    // Double and Int values are design units, a String a dimension text;
    // null and other kinds give defaultValue. The int form rounds a double
    // half away from zero. These read the variant value and so are built with
    // it, in zr/object/dimension_value.cpp.
    int getPxFromValue(const zr::ZRValue* value, int defaultValue) const;
    float getPxFromValueF(const zr::ZRValue* value, float defaultValue) const;
    double getPxFromValueD(const zr::ZRValue* value, double defaultValue) const;

    // The single-value rules behind the operations above.
    int scaleInt(int v) const;
    int unscaleInt(int v) const;
    float scaleFloat(float v) const;
    double scaleDouble(double v) const;
    // scaleDouble rounded half away from zero, saturated to the int range.
    int scaleDoubleToInt(double v) const;
};

} // namespace qk
