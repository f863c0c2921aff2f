/*
 * Describes the note expression types on offer and converts their values to and from text. The
 * host works with normalized values from 0 to 1, while the text shows each type's own scale;
 * valueText and valueFromText apply opposite formulas, so a change to one needs the same change in
 * the other.
 */
#include "zra/formats/vst3/vst3_note_expression.h"
#include "qk/string/format.h"
#include "qk/string/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zra::vst3ne {

using namespace vst3;

namespace {

struct TypeRow {
    NoteExpressionTypeID id;
    const char* title;
    const char* shortTitle;
    const char* units;
    double defaultValue;
    int32_t flags;
};

// The row order is the index order the host sees; the ids are independent of it.
constexpr TypeRow kRows[kNumTypes] = {
    {noteexpr::kTuning, "Tuning", "Tun", "st", 0.5, NoteExpressionTypeInfo::kIsBipolar},
    {noteexpr::kBrightness, "Brightness", "Brt", "", 0.5, NoteExpressionTypeInfo::kIsAbsolute},
    {noteexpr::kVolume, "Volume", "Vol", "dB", 0.25, NoteExpressionTypeInfo::kIsAbsolute},
    {noteexpr::kPan, "Pan", "Pan", "", 0.5, NoteExpressionTypeInfo::kIsBipolar | NoteExpressionTypeInfo::kIsAbsolute},
};

double clamp01(double v) {
    return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

} // namespace

void typeInfo(int index, NoteExpressionTypeInfo& info) {
    // The index is not checked, so callers must keep it within 0 to kNumTypes - 1.
    const TypeRow& row = kRows[index];
    std::memset(&info, 0, sizeof(info));
    info.typeId = row.id;
    toString128(row.title, info.title);
    toString128(row.shortTitle, info.shortTitle);
    toString128(row.units, info.units);
    info.unitId = -1;
    info.valueDesc = NoteExpressionValueDescription{row.defaultValue, 0.0, 1.0, 0};
    info.associatedParameterId = 0;
    info.flags = row.flags;
}

bool valueText(NoteExpressionTypeID type, double v, char* out, unsigned long size) {
    switch (type) {
    case noteexpr::kTuning:
        // The full range covers 240 semitones around the middle: 0.5 prints +0.00 and 1.0 prints
        // +120.00.
        qk::snPrintf(out, size, "%+.2f", (v - 0.5) * 240.0);
        return true;
    case noteexpr::kBrightness:
        qk::snPrintf(out, size, "%.2f", v);
        return true;
    case noteexpr::kVolume:
        // A value of 0.25 is unity gain, 0.0 dB, and 1.0 prints 12.0. Zero has no logarithm, so it
        // prints as -144.0.
        qk::snPrintf(out, size, "%.1f", 4.0 * v > 0.0 ? 20.0 * std::log10(4.0 * v) : -144.0);
        return true;
    case noteexpr::kPan:
        qk::snPrintf(out, size, "%.2f", 2.0 * v - 1.0);
        return true;
    default:
        return false;
    }
}

bool valueFromText(NoteExpressionTypeID type, const char* text, double& v) {
    char* end = nullptr;
    const double x = qk::textToDouble(text, &end);
    // An unmoved end pointer means no number was found; v is then left untouched.
    if (end == text) return false;
    switch (type) {
    case noteexpr::kTuning:
        v = clamp01(x / 240.0 + 0.5);
        return true;
    case noteexpr::kBrightness:
        v = clamp01(x);
        return true;
    case noteexpr::kVolume:
        v = clamp01(std::pow(10.0, x / 20.0) * 0.25);
        return true;
    case noteexpr::kPan:
        v = clamp01((x + 1.0) / 2.0);
        return true;
    default:
        return false;
    }
}

} // namespace zra::vst3ne
