#pragma once

#include <cstdint>
#include <string_view>

namespace zr {

// What a reflected property holds; the numbers are stored and compared.
enum class PropertyKind : int32_t {
    Void = 0,
    Id = 1,
    String = 2,
    Bool = 3,
    Float = 4,
    Int = 5,
    Color = 6,
    Enum = 7,
    Flags = 8,
    Multi = 9,
};

// The word editors show for a kind.
std::string_view propertyKindWord(PropertyKind kind);

// Editor and reader hints of a property; a property may carry several.
enum PropertyHint : uint32_t {
    HintFontName = 0x02,
    HintFile = 0x04,
    // A number in design units, scaled to pixels when read from resources.
    HintScaledDimension = 0x10,
    // Without a value, editors show the effective value as placeholder.
    HintShowEffective = 0x20,
    // Applied only after the new widget was added to its parent.
    HintApplyAfterAdd = 0x40,
    HintReadOnly = 0x80,
    HintToggleSwitch = 0x200,
};

} // namespace zr
