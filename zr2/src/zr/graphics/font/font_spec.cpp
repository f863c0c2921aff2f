/*
 * Matches, completes and converts partly defined font requests. Family names become 16-bit handles
 * through FontManager, while weights and pixel sizes become small packed fields. FaceSpec and
 * FontSpec share the property helpers for matching and filling, but each treats the family itself,
 * because FaceSpec stores the handle plus one and FontSpec stores it plain.
 */
#include "zr/graphics/font/font_spec.h"

#include "zr/graphics/font/font_manager.h"

#include <cmath>

namespace zr {

namespace font_bits {

// Not symmetric: a bold a specialises a b without a weight, but not the other way round.
bool propertiesSpecialize(uint32_t a, uint32_t b) {
    if (weight(b) != 0 && weight(a) != weight(b)) return false;
    if (style(b) != 0 && style(a) != style(b)) return false;
    return stretch(b) == 0 || stretch(a) == stretch(b);
}

uint32_t fillProperties(uint32_t a, uint32_t b) {
    // OR is enough because the field in a is known to be zero. Bits of a above the properties
    // survive, and those of b never get in.
    if (weight(a) == 0) a |= weight(b);
    if (style(a) == 0) a |= b & kStyleMask;
    if (stretch(a) == 0) a |= b & kStretchMask;
    return a;
}

uint32_t fillNormal(uint32_t a) {
    constexpr uint32_t normal = 5u | (1u << kStyleShift) | (5u << kStretchShift);
    return fillProperties(a, normal);
}

} // namespace font_bits

namespace {
constexpr int kWeightValues[12] = {0, 100, 200, 300, 350, 400, 500, 600, 700, 800, 900, 950};
constexpr int kWeightLimits[11] = {0, 150, 250, 325, 375, 450, 550, 650, 750, 850, 925};
} // namespace

FontWeight FontSpec::valueToFontWeight(int value) {
    // Picks the first class whose upper limit holds the value: 400 passes 375, stops at 450 and
    // gives index 5, Normal. Zero and negative values give Undefined, and anything above 925 falls
    // out of the loop.
    for (int i = 0; i < 11; ++i)
        if (value <= kWeightLimits[i]) return FontWeight(i);
    return FontWeight::ExtraBlack;
}

int FontSpec::fontWeightToValue(FontWeight weight) {
    const auto w = unsigned(weight);
    // The weight field is five bits wide and can hold up to 31, so the index is checked before the
    // table is read.
    return w < 12 ? kWeightValues[w] : 0;
}

uint16_t FontSpec::sizeToQuarterPixels(float size) {
    // 16383.75 * 4 is 65535, the largest value that fits, so larger sizes must be caught before
    // the cast. A size below a quarter pixel becomes 0, which later reads as undefined.
    if (size > 16383.75f) return 0xFFFF;
    if (!(size > 0.0f)) return 0; // negative and NaN
    return uint16_t(size * 4.0f);
}

FontFamilyHandle resolveFamilyName(std::string_view name) {
    FontManager& manager = FontManager::instance();
    // A comma means a family list, so the exact lookup is skipped. The comparison below rejects
    // both the unknown and the undefined handle.
    if (name.find(',') == std::string_view::npos) {
        const FontFamilyHandle handle = manager.getFontFamilyHandle(qk::ImmutableString(name));
        if (handle < kFamilyUnknown) return handle;
    }
    return manager.resolveFontFamily(name);
}

// ---- FaceSpec ----------------------------------------------------------------

void FaceSpec::setWeightValue(int value) {
    setWeight(FontSpec::valueToFontWeight(value));
}
int FaceSpec::getWeightValue() const {
    return FontSpec::fontWeightToValue(weight());
}

FontFamilyHandle FaceSpec::setFontFamily(std::string_view name) {
    const FontFamilyHandle handle = resolveFamilyName(name);
    setFamily(handle);
    return handle;
}

qk::ImmutableString FaceSpec::getFontFamilyName() const {
    const FontFamilyHandle handle = family();
    // An undefined family field of 0 wraps to 0xFFFF in family(), so this one test covers
    // undefined and unknown.
    if (handle >= kFamilyUnknown) return {};
    const FontFamily* family = FontManager::instance().getFontFamily(handle);
    return family != nullptr ? family->name : qk::ImmutableString();
}

bool FaceSpec::isSpecializationOf(const FaceSpec& other) const {
    if (other.familyField() != 0 && familyField() != other.familyField()) return false;
    return font_bits::propertiesSpecialize(bits, other.bits);
}

void FaceSpec::replaceUndefined(const FaceSpec& other) {
    if (familyField() == 0) setFamilyField(other.familyField());
    bits = font_bits::fillProperties(bits, other.bits);
}

// ---- FontSpec ----------------------------------------------------------------

FontFamilyHandle FontSpec::setFontFamily(std::string_view name) {
    family = resolveFamilyName(name);
    return family;
}

qk::ImmutableString FontSpec::getFontFamilyName() const {
    if (family >= kFamilyUnknown) return {};
    const FontFamily* f = FontManager::instance().getFontFamily(family);
    return f != nullptr ? f->name : qk::ImmutableString();
}

void FontSpec::set(const FaceSpec& face) {
    family = face.family();
    // Only the property bits are replaced; the size above them stays.
    bits = (bits & ~font_bits::kPropertyMask) | (face.bits & font_bits::kPropertyMask);
}

FaceSpec FontSpec::getFaceSpec() const {
    FaceSpec face;
    // The mask must drop the size, since FaceSpec keeps its family in the same bits 11-26.
    face.bits = bits & font_bits::kPropertyMask;
    face.setFamily(family);
    return face;
}

bool FontSpec::isSpecializationOf(FontSpec other) const {
    if (other.family != kFamilyUndefined && family != other.family) return false;
    if (other.sizeField() != 0 && sizeField() != other.sizeField()) return false;
    return font_bits::propertiesSpecialize(bits, other.bits);
}

bool FontSpec::isSpecializationOf(const FaceSpec& other) const {
    if (other.familyField() != 0 && family != other.family()) return false;
    return font_bits::propertiesSpecialize(bits, other.bits);
}

void FontSpec::replaceUndefined(FontSpec other) {
    if (family == kFamilyUndefined) family = other.family;
    if (sizeField() == 0) setSizeField(other.sizeField());
    bits = font_bits::fillProperties(bits, other.bits);
    // Runs last so that values from other win over the defaults.
    replaceUndefined();
}

void FontSpec::replaceUndefined() {
    const FontSpec& defaults = FontManager::instance().getDefaultFontSpec();
    if (family == kFamilyUndefined) family = defaults.family;
    if (sizeField() == 0) setSizeField(defaults.sizeField());
    // Weight, style and stretch fall back to Normal, not to the properties of the default spec.
    bits = font_bits::fillNormal(bits);
}

} // namespace zr
