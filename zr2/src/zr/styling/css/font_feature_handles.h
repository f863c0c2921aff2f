#pragma once

#include <cstdint>

namespace zr::css {

struct FontFeatureSpec;

// Process-wide 16-bit handles for font-feature lists of style sheets, so
// text objects can hold one word instead of a pointer into a sheet. The low
// byte is the slot plus one, the high byte the slot's generation; a sheet
// that goes away forgets its lists and every handle to them goes stale.
// 0 means no features. UI thread only; no lock.

// 0 for a null or empty list, or when all 255 slots are taken.
uint16_t internFontFeatures(const FontFeatureSpec* list, uint8_t count);
// Drops every slot whose list starts in [begin, end).
void forgetFontFeatures(const FontFeatureSpec* begin, const FontFeatureSpec* end);
// Null and 0 for handle 0 and for unknown or stale handles.
void resolveFontFeatures(uint16_t handle, const FontFeatureSpec*& list, uint8_t& count);

} // namespace zr::css
