// The variant-value forms of qk::DimensionConverter. They live with the
// variant value so that the base library needs nothing of the framework.

#include "qk/math/dimension_converter.h"
#include "zr/object/zr_value.h"

namespace qk {

// A null value, or a type without a case here such as Bool or Color, gives defaultValue unscaled,
// so callers pass it in final pixels. Numbers are scaled, and strings go to the text parser
// together with the default.
int DimensionConverter::getPxFromValue(const zr::ZRValue* value, int defaultValue) const {
    if (!value) {
        return defaultValue;
    }
    switch (value->getType()) {
    case zr::ZRValue::Double: return scaleDoubleToInt(value->getDouble());
    case zr::ZRValue::Int: return scaleInt(value->getInt());
    case zr::ZRValue::String: return getPxFromString(value->stringValue().view(), defaultValue);
    default: return defaultValue;
    }
}

float DimensionConverter::getPxFromValueF(const zr::ZRValue* value, float defaultValue) const {
    if (!value) {
        return defaultValue;
    }
    switch (value->getType()) {
    case zr::ZRValue::Double: return scaleFloat(value->getFloat());
    // Float holds whole numbers exactly only up to 16777216, so an Int of 16777217 is already
    // rounded to 16777216 before it is scaled.
    case zr::ZRValue::Int: return scaleFloat(float(value->getInt()));
    case zr::ZRValue::String: return getPxFromStringF(value->stringValue().view(), defaultValue);
    default: return defaultValue;
    }
}

double DimensionConverter::getPxFromValueD(const zr::ZRValue* value, double defaultValue) const {
    if (!value) {
        return defaultValue;
    }
    switch (value->getType()) {
    case zr::ZRValue::Double: return scaleDouble(value->getDouble());
    // Every int fits a double exactly, so no precision is lost before the scaling here.
    case zr::ZRValue::Int: return scaleDouble(double(value->getInt()));
    case zr::ZRValue::String: return getPxFromStringD(value->stringValue().view(), defaultValue);
    default: return defaultValue;
    }
}

} // namespace qk
