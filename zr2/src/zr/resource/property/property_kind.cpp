/*
 * Maps a kind to its display word by using the enum's number as an index into a table in enum
 * order.
 */
#include "zr/resource/property/property_kind.h"

namespace zr {

std::string_view propertyKindWord(PropertyKind kind) {
    static constexpr std::string_view kWords[] = {"Void", "Id",   "String", "Bool",  "Float",
                                                  "Int",  "Color", "Enum",  "Flags", "Multi"};
    // A negative kind wraps to a huge size_t, so the single bound check below also catches it and
    // yields an empty view.
    auto index = size_t(kind);
    return index < std::size(kWords) ? kWords[index] : std::string_view();
}

} // namespace zr
