// Reads arbitrary text as an unquoted resource value, then runs every
// conversion, a deep copy, a take-over and the ordering over the result.
#include "zr/object/zr_value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The conversion results are dropped; running them on whatever type the text produced is the
// point.
void exercise(zr::ZRValue& value) {
    (void)value.getInt();
    (void)value.getUint64();
    (void)value.getBool();
    (void)value.getDouble();
    (void)value.getColor();
    (void)value.getAsString();
    zr::ZRValue copy(value);
    // A strict ordering can never put two values each before the other, whatever they hold.
    if (value < copy && copy < value) {
        std::abort();
    }
    zr::ZRValue taken;
    // Takes from the copy, so value keeps its contents for the array check below.
    taken.takeOver(copy);
    (void)taken.getString();
    if (zr::ZRValueArray* array = value.getArray()) {
        for (int i = 0; i < array->count(); ++i) {
            zr::ZRValue* element = array->getValue(i);
            // Parsed arrays are flat: each element exists and none is itself an array.
            if (!element || element->getType() == zr::ZRValue::Array) {
                std::abort();
            }
            (void)element->getAsString();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zr::ZRValue value;
    value.setFromStringAuto(qk::ImmutableString(text));
    // Null must come from empty text and from nothing else.
    if (text.empty() != value.isNull()) {
        std::abort();
    }
    exercise(value);
    (void)zr::is_number_only(text);
    (void)zr::contains_non_trailing_space(text);
    return 0;
}
