#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"

namespace zra::vst3ne {

// The per-note expressions the shell offers, in the order hosts list them.
constexpr vst3::NoteExpressionTypeID kTypes[] = {vst3::noteexpr::kTuning, vst3::noteexpr::kBrightness,
                                                 vst3::noteexpr::kVolume, vst3::noteexpr::kPan};
constexpr int kNumTypes = static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]));

// The description of kTypes[index] (0 .. kNumTypes - 1).
void typeInfo(int index, vst3::NoteExpressionTypeInfo& info);
// A normalized value as text; false for a type not offered.
bool valueText(vst3::NoteExpressionTypeID type, double v, char* out, unsigned long size);
// A number typed in the type's own terms back to 0 .. 1; false when the type
// is not offered or the text holds no number.
bool valueFromText(vst3::NoteExpressionTypeID type, const char* text, double& v);

} // namespace zra::vst3ne
