#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>

namespace zr {

using FontFamilyHandle = uint16_t;
inline constexpr FontFamilyHandle kFamilyUndefined = 0xFFFF;
inline constexpr FontFamilyHandle kFamilyUnknown = 0xFFFE;

enum class FontWeight : uint8_t {
    Undefined = 0,
    Thin,
    ExtraLight,
    Light,
    SemiLight,
    Normal,
    Medium,
    SemiBold,
    Bold,
    ExtraBold,
    Black,
    ExtraBlack
};
enum class FontStyle : uint8_t { Undefined = 0, Normal = 1, Oblique = 2, Italic = 3 };
enum class FontStretch : uint8_t {
    Undefined = 0,
    UltraCondensed,
    ExtraCondensed,
    Condensed,
    SemiCondensed,
    Normal,
    SemiExpanded,
    Expanded,
    ExtraExpanded,
    UltraExpanded
};

// Weight, style and stretch in the low 11 bits of a word; 0 in a field means
// undefined. The same layout starts FaceSpec and FontSpec.
namespace font_bits {
inline constexpr uint32_t kWeightMask = 0x1F;
inline constexpr uint32_t kStyleShift = 5, kStyleMask = 0x3u << 5;
inline constexpr uint32_t kStretchShift = 7, kStretchMask = 0xFu << 7;
inline constexpr uint32_t kPropertyMask = 0x7FF;

inline uint32_t weight(uint32_t w) {
    return w & kWeightMask;
}
inline uint32_t style(uint32_t w) {
    return (w & kStyleMask) >> kStyleShift;
}
inline uint32_t stretch(uint32_t w) {
    return (w & kStretchMask) >> kStretchShift;
}
// True when every property b defines agrees with a.
bool propertiesSpecialize(uint32_t a, uint32_t b);
// Each undefined property of a taken from b.
uint32_t fillProperties(uint32_t a, uint32_t b);
// Undefined weight, style and stretch become Normal.
uint32_t fillNormal(uint32_t a);
} // namespace font_bits

struct FaceProperties {
    uint16_t bits = 0;

    FontWeight weight() const { return FontWeight(font_bits::weight(bits)); }
    FontStyle style() const { return FontStyle(font_bits::style(bits)); }
    FontStretch stretch() const { return FontStretch(font_bits::stretch(bits)); }
    void setWeight(FontWeight w) { bits = uint16_t((bits & ~font_bits::kWeightMask) | uint32_t(w)); }
    void setStyle(FontStyle s) {
        bits = uint16_t((bits & ~font_bits::kStyleMask) | (uint32_t(s) << font_bits::kStyleShift));
    }
    void setStretch(FontStretch s) {
        bits = uint16_t((bits & ~font_bits::kStretchMask) | (uint32_t(s) << font_bits::kStretchShift));
    }

    bool isSpecializationOf(const FaceProperties& other) const {
        return font_bits::propertiesSpecialize(bits, other.bits);
    }
    void replaceUndefined(const FaceProperties& other) {
        bits = uint16_t(font_bits::fillProperties(bits, other.bits));
    }
    void replaceUndefined() { bits = uint16_t(font_bits::fillNormal(bits)); }
    bool isFullyDefined() const {
        return weight() != FontWeight::Undefined && style() != FontStyle::Undefined &&
               stretch() != FontStretch::Undefined;
    }
    bool isFullyUndefined() const { return (bits & font_bits::kPropertyMask) == 0; }
    bool operator==(const FaceProperties&) const = default;
};

// Weight, style and stretch of a type whose 32-bit word `bits` starts with them.
template <class Derived> struct FacePropertyAccess {
    FontWeight weight() const { return FontWeight(font_bits::weight(word())); }
    FontStyle style() const { return FontStyle(font_bits::style(word())); }
    FontStretch stretch() const { return FontStretch(font_bits::stretch(word())); }
    void setWeight(FontWeight w) { assign(font_bits::kWeightMask, uint32_t(w)); }
    void setStyle(FontStyle s) { assign(font_bits::kStyleMask, uint32_t(s) << font_bits::kStyleShift); }
    void setStretch(FontStretch s) {
        assign(font_bits::kStretchMask, uint32_t(s) << font_bits::kStretchShift);
    }
    // Holds no state; lets the specs default their own comparison.
    bool operator==(const FacePropertyAccess&) const = default;

private:
    uint32_t word() const { return static_cast<const Derived&>(*this).bits; }
    void assign(uint32_t mask, uint32_t value) {
        uint32_t& bits = static_cast<Derived&>(*this).bits;
        bits = (bits & ~mask) | value;
    }
};

// A loaded face's key: properties in bits 0-10, family handle + 1 in bits
// 11-26 (0 undefined, 0xFFFF the unknown family), bits 27-31 reserved.
struct FaceSpec : FacePropertyAccess<FaceSpec> {
    uint32_t bits = 0;

    static constexpr uint32_t kFamilyShift = 11;
    static constexpr uint32_t kFamilyMask = 0xFFFFu << 11;

    uint16_t familyField() const { return uint16_t((bits & kFamilyMask) >> kFamilyShift); }
    void setFamilyField(uint16_t field) { bits = (bits & ~kFamilyMask) | (uint32_t(field) << kFamilyShift); }
    FontFamilyHandle family() const { return FontFamilyHandle(familyField() - 1); }
    void setFamily(FontFamilyHandle handle) { setFamilyField(uint16_t(handle + 1)); }

    void setWeightValue(int value);
    int getWeightValue() const;

    FontFamilyHandle setFontFamily(const qk::ImmutableString& name) { return setFontFamily(name.view()); }
    FontFamilyHandle setFontFamily(std::string_view name);
    FontFamilyHandle setFontFamily(const char* name) {
        return setFontFamily(std::string_view(name ? name : ""));
    }
    qk::ImmutableString getFontFamilyName() const;

    bool isSpecializationOf(const FaceSpec& other) const;
    void replaceUndefined(const FaceSpec& other);
    void replaceUndefined() { bits = font_bits::fillNormal(bits); }
    bool isFullyDefined() const { return familyField() != 0 && getFaceProperties().isFullyDefined(); }
    bool isFullyUndefined() const { return (bits & 0x7FFFFFF) == 0; }
    void setFaceProperties(const FaceProperties& p) {
        bits = (bits & ~font_bits::kPropertyMask) | (p.bits & font_bits::kPropertyMask);
    }
    FaceProperties getFaceProperties() const { return {uint16_t(bits & font_bits::kPropertyMask)}; }
    bool operator==(const FaceSpec&) const = default;
};

// A complete request for a sized font: properties in bits 0-10, size in
// quarter pixels in bits 11-26, reserved bits 27-31, then a family handle
// (0xFFFF undefined) and 16 zero bits.
struct FontSpec : FacePropertyAccess<FontSpec> {
    uint32_t bits = 0;
    FontFamilyHandle family = kFamilyUndefined;
    uint16_t reserved = 0;

    static constexpr uint32_t kSizeShift = 11;
    static constexpr uint32_t kSizeMask = 0xFFFFu << 11;

    static FontWeight valueToFontWeight(int value);
    static int fontWeightToValue(FontWeight weight);
    // Pixels to the stored quarter pixels: floored, clamped to 0..65535.
    static uint16_t sizeToQuarterPixels(float size);

    uint16_t sizeField() const { return uint16_t((bits & kSizeMask) >> kSizeShift); }
    void setSizeField(uint16_t q) { bits = (bits & ~kSizeMask) | (uint32_t(q) << kSizeShift); }
    float getSize() const { return float(sizeField()) * 0.25f; }
    void setSize(float size) { setSizeField(sizeToQuarterPixels(size)); }

    void setWeightValue(int value) { setWeight(valueToFontWeight(value)); }
    int getWeightValue() const { return fontWeightToValue(weight()); }
    FaceProperties getFaceProperties() const { return {uint16_t(bits & font_bits::kPropertyMask)}; }
    void setFaceProperties(const FaceProperties& p) {
        bits = (bits & ~font_bits::kPropertyMask) | (p.bits & font_bits::kPropertyMask);
    }

    FontFamilyHandle setFontFamily(const qk::ImmutableString& name) { return setFontFamily(name.view()); }
    FontFamilyHandle setFontFamily(std::string_view name);
    FontFamilyHandle setFontFamily(const char* name) {
        return setFontFamily(std::string_view(name ? name : ""));
    }
    qk::ImmutableString getFontFamilyName() const;

    void set(const FaceSpec& face);
    void setFaceSpec(const FaceSpec& face) { set(face); }
    FaceSpec getFaceSpec() const;

    bool isSpecializationOf(FontSpec other) const;
    bool isSpecializationOf(const FaceSpec& other) const;
    void replaceUndefined(FontSpec other);
    void replaceUndefined();
    // Bits 0-31 zero and no family.
    bool isFullyUndefined() const { return bits == 0 && family == kFamilyUndefined; }
    bool operator==(const FontSpec&) const = default;
};

// Family handle for a name: an exact registered name, else the font
// manager's resolution of the text as a CSS family list.
FontFamilyHandle resolveFamilyName(std::string_view name);

} // namespace zr
