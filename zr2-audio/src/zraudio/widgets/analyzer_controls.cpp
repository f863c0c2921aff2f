/*
 * Describes the controls of three analyzer views in one table, and turns their stored values into
 * real quantities and display text. A row names the formatter for its value or a list of choice
 * names. Several stored values are positions on a curve from 0 to 1; the formatters use the same
 * curves as the conversion functions, so the text agrees with the quantity. timeChipValue and
 * scaleChipValue go the other way, from a quantity back to a position.
 */
#include "zraudio/widgets/analyzer_controls.h"
#include "qk/string/format.h"

#include "zraudio/widgets/plot_layer_graticule.h"
#include "zraudio/widgets/spectrogram_colormaps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace zr::analyzer {

namespace {

// In these lists a name's index is the control's value, so their order matters: the SYNC row
// starts at 2, which is CORR. Reordering a list changes the meaning of the defaults in the table.
const char* const kOffOn[] = {"OFF", "ON"};
const char* const kLinLog[] = {"LIN", "LOG"};
const char* const kSmooth[] = {"STEP", "LINE", "CURVE"};
const char* const kRampBy[] = {"LINE", "LEVEL"};
const char* const kDir[] = {"R>L", "L>R", "T>B", "B>T"};
const char* const kSync[] = {"FREE", "ZERO", "CORR"};
const char* const kChan[] = {"L", "R", "MID", "L+R", "L|R"};
const char* const kBlend[] = {"LIGHT", "INK"};

constexpr uint8_t kSpec = 0, kGram = 1, kScope = 2;
constexpr ControlKind TC = ControlKind::ToolbarChip, TT = ControlKind::ToolbarToggle, PC = ControlKind::PanelChip,
                      GR = ControlKind::Gradient, CO = ControlKind::Colour, LK = ControlKind::Look;

#define ZR_CHOICES(t) t, int(std::size(t))

// clang-format off
const Control kControls[kControlCount] = {
    {"FFT", 0, 6, 5, 7, nullptr, 0, fmtFft256, kSpec, TC, true, 10, false},
    {"TILT", -18, 18, 0, 37, nullptr, 0, fmtDbOct, kSpec, TC, false, 11, false},
    {"FREEZE", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kSpec, TT, false, 12, false},
    {"LOOK", 0, 0, 0, 0, nullptr, 0, nullptr, kSpec, LK, true, 19, false},
    {"SCALE", 0, 1, 1, 2, ZR_CHOICES(kLinLog), nullptr, kSpec, PC, true, 13, false},
    {"SMOOTH", 0, 2, 2, 3, ZR_CHOICES(kSmooth), nullptr, kSpec, PC, true, 14, false},
    {"KEYS", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kSpec, PC, true, 15, false},
    {"MIN", -180, -12, -120, 169, nullptr, 0, fmtDb, kSpec, PC, false, 20, false},
    {"MAX", -60, 24, 6, 85, nullptr, 0, fmtDb, kSpec, PC, false, 21, false},
    {"FALL", 0, 120, 0, 121, nullptr, 0, fmtFall, kSpec, PC, false, 23, false},
    {"PEAKS", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kSpec, PC, true, 22, false},
    {"HOLD", 0, 10, 4, 101, nullptr, 0, fmtHold, kSpec, PC, false, 28, false},
    {"LABELS", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kSpec, PC, true, 44, false},
    {"FILL", 0, 1, 1, 2, ZR_CHOICES(kOffOn), nullptr, kSpec, PC, true, 16, true},
    {"LINE", 0, 1, 1, 2, ZR_CHOICES(kOffOn), nullptr, kSpec, PC, true, 17, true},
    {"WIDTH", 0.5, 6, 1.5, 12, nullptr, 0, fmtWidth, kSpec, PC, false, 18, true},
    {"COLOR", 0, 0, 0, 0, nullptr, 0, nullptr, kSpec, CO, false, 24, true},
    {"RAMP", 0, 0, 0, 0, nullptr, 0, nullptr, kSpec, GR, false, 25, true},
    {"RAMP BY", 0, 1, 0, 2, ZR_CHOICES(kRampBy), nullptr, kSpec, PC, true, 26, true},
    {"DEPTH", 3, 120, 40, 118, nullptr, 0, fmtDb, kSpec, PC, false, 29, true},
    {"STRETCH", 0, 1, 1, 0, nullptr, 0, fmtPercent, kSpec, PC, false, 43, true},
    {"EVEN", 0, 1, 0, 0, nullptr, 0, fmtPercent, kSpec, PC, false, 91, true},
    {"PEAK", 0, 0, 0, 0, nullptr, 0, nullptr, kSpec, CO, false, 27, true},

    {"FFT", 0, 6, 3, 7, nullptr, 0, fmtFft256, kGram, TC, true, 30, false},
    {"FREEZE", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kGram, TT, false, 31, false},
    {"FLOOR", -180, 0, -90, 181, nullptr, 0, fmtDb, kGram, PC, false, 32, false},
    {"RANGE", 6, 180, 90, 175, nullptr, 0, fmtDb, kGram, PC, false, 33, false},
    {"TILT", -18, 18, 0, 37, nullptr, 0, fmtDbOct, kGram, PC, false, 34, false},
    {"SPEED", 0, 1, 0.4, 0, nullptr, 0, fmtSpeed, kGram, PC, false, 35, false},
    {"MAP", 0, 0, 0, 0, nullptr, 0, fmtColormap, kGram, PC, true, 36, false},
    {"DIR", 0, 3, 0, 4, ZR_CHOICES(kDir), nullptr, kGram, PC, true, 37, false},
    {"SCALE", 0, 1, 1, 2, ZR_CHOICES(kLinLog), nullptr, kGram, PC, true, 38, false},
    {"STEREO", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kGram, PC, true, 39, false},
    {"SHARP", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kGram, PC, true, 40, false},
    {"SMOOTH", 0, 1, 1, 2, ZR_CHOICES(kOffOn), nullptr, kGram, PC, true, 41, false},
    {"KEYS", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kGram, PC, true, 42, false},

    {"SCALE", 0, 1, 0.5, 0, nullptr, 0, fmtScale, kScope, TC, false, 60, false},
    {"TIME", 0, 1, 0.53979400087, 0, nullptr, 0, fmtTimeDiv, kScope, TC, false, 61, false},
    {"XY", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kScope, TT, false, 62, false},
    {"FREEZE", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kScope, TT, false, 63, false},
    {"LOOK", 0, 0, 0, 0, nullptr, 0, nullptr, kScope, LK, true, 64, false},
    {"FIT", 0, 1, 0, 2, ZR_CHOICES(kOffOn), nullptr, kScope, PC, true, 65, false},
    {"SYNC", 0, 2, 2, 3, ZR_CHOICES(kSync), nullptr, kScope, PC, true, 66, false},
    {"CORR", 0, 4, 2, 5, nullptr, 0, fmtFft1024, kScope, PC, true, 67, false},
    {"CHAN", 0, 4, 0, 5, ZR_CHOICES(kChan), nullptr, kScope, PC, true, 68, false},
    {"TRACE", 0, 0, 0, 0, nullptr, 0, nullptr, kScope, GR, false, 69, true},
    {"TRACE 2", 0, 0, 0, 0, nullptr, 0, nullptr, kScope, GR, false, 70, true},
    {"BEAM", 1, 40, 15, 0, nullptr, 0, fmtPx, kScope, PC, false, 71, true},
    {"GAIN", 0.05, 8, 1, 0, nullptr, 0, fmtFloat2, kScope, PC, false, 72, true},
    {"AUTOGAIN", 0, 1, 1, 2, ZR_CHOICES(kOffOn), nullptr, kScope, PC, true, 73, true},
    {"PERSIST", 0, 1, 0.36119054063, 0, nullptr, 0, fmtPersist, kScope, PC, false, 74, true},
    {"TRAIL", 0, 4, 0.8, 0, nullptr, 0, fmtFloat1, kScope, PC, false, 75, true},
    {"GAMMA", 0.2, 3, 0.5, 0, nullptr, 0, fmtFloat2, kScope, PC, false, 76, true},
    {"BLOOM", 0, 1, 1, 2, ZR_CHOICES(kOffOn), nullptr, kScope, PC, true, 77, true},
    {"GLOW", 0, 8, 0.6, 0, nullptr, 0, fmtFloat2, kScope, PC, false, 78, true},
    {"RADIUS", 1, 200, 24, 0, nullptr, 0, fmtPx, kScope, PC, false, 79, true},
    {"FACE", 0, 0, 0, 0, nullptr, 0, nullptr, kScope, CO, false, 80, true},
    {"BLEND", 0, 1, 0, 2, ZR_CHOICES(kBlend), nullptr, kScope, PC, true, 90, true},
    {"LIFT", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 81, true},
    {"VIGNETTE", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 82, true},
    {"SCAN", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 83, true},
    {"GRAIN", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 84, true},
    {"GLASS", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 85, true},
    {"BEND", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 88, true},
    {"DUST", 0, 1, 0, 0, nullptr, 0, fmtPercent, kScope, PC, false, 89, true},
    {"GRID", 0, 0, 0, 0, nullptr, 0, nullptr, kScope, CO, false, 87, true},
};
// clang-format on

#undef ZR_CHOICES

// The format must hold exactly one conversion, and it must take a double.
void print(char* out, size_t size, const char* format, double v) { qk::snPrintf(out, size, format, v); }

} // namespace

// An index out of range gives the first or last row, so the reference is valid for any k. Rows are
// found by position, so inserting one moves the index of those after it.
const Control& control(int k) { return kControls[std::clamp(k, 0, kControlCount - 1)]; }

// Defined by exclusion: gradients, colours and looks count as panel rows, and so would any new
// kind that is not listed here.
bool isPanelRow(const Control& c) {
    return c.kind != ControlKind::ToolbarChip && c.kind != ControlKind::ToolbarToggle;
}

// Runs from 1/120 s (8.3 ms) at 0 to 1/8400 s (0.12 ms) at 1. The cube makes the change gentle at
// the slow end; the default 0.4 gives about 1.5 ms.
double spectrogramRowSeconds(double speed) { return (1.0 / 120.0) / (1.0 + 69.0 * speed * speed * speed); }
// The middle, 0.5, is a gain of 1, and each 0.125 doubles or halves it, so the ends are 1/16 and
// 16.
double scopeGain(double scale) { return std::exp2((scale - 0.5) * 8.0); }
// Covers five decades, from 0.1 ms at 0 to 10 s at 1. The table's default of about 0.54 is 50 ms.
double scopeWindowSeconds(double time) { return std::pow(10.0, 5.0 * time) * 0.0001; }
// Runs from 0.5 ms at 0 to 2 s at 1; the default of about 0.361 gives 10 ms.
double persistenceSeconds(double persist) { return std::pow(4000.0, persist) * 0.0005; }

// Inverse of scopeWindowSeconds, worked out from a tenth of the window: 0.05 s gives 0.005 / 1e-5
// = 500, whose log10 over 5 is about 0.54. The inner floor keeps the logarithm finite for a zero
// or negative window, which ends up at 0.
double timeChipValue(double windowSeconds) {
    return std::clamp(std::log10(std::max(windowSeconds / 10.0, 1e-9) / 1e-5) / 5.0, 0.0, 1.0);
}

// Inverse of scopeGain: a gain of 4 gives 2 * 0.125 + 0.5 = 0.75. Gains outside 1/16 to 16 land on
// the ends, and the floor keeps the logarithm finite at zero.
double scaleChipValue(double autoGain) { return std::clamp(std::log2(std::max(autoGain, 1e-6)) * 0.125 + 0.5, 0.0, 1.0); }

// Keeps the two ends at least 6 dB apart and in order. Each is pushed away from the other's
// original value, so both move when they are too close: 0 and 3 become -3 and 6, while -90 and 0
// stay as they are.
DbLimits valueLimits(double minDb, double maxDb) {
    return {std::min(minDb, maxDb - 6.0), std::max(maxDb, minDb + 6.0)};
}

void fmtFft256(void*, double v, char* out, size_t size) {
    // The value is a power of two above 256: the default 5 gives 256 << 5 = 8192. The clamp keeps
    // the shift within an int whatever value comes in.
    std::snprintf(out, size, "%d", 256 << int(std::lround(std::clamp(v, 0.0, 16.0))));
}

void fmtFft1024(void*, double v, char* out, size_t size) {
    // Same scheme from 1024, so the SYNC length default of 2 reads 4096.
    std::snprintf(out, size, "%d", 1024 << int(std::lround(std::clamp(v, 0.0, 16.0))));
}

void fmtDbOct(void*, double v, char* out, size_t size) {
    // Without this, a small negative such as -0.3 would read as -0; it now shows as +0.
    const double shown = std::round(v) == 0.0 ? 0.0 : v;
    print(out, size, "%+.0f dB/oct", shown);
}

void fmtDb(void*, double v, char* out, size_t size) { print(out, size, "%.0f dB", v); }

void fmtFall(void*, double v, char* out, size_t size) {
    // Zero is the control's lowest setting and reads as a word, not as a rate.
    if (v <= 0.0)
        std::snprintf(out, size, "OFF");
    else
        print(out, size, "%.0f dB/s", v);
}

void fmtHold(void*, double v, char* out, size_t size) { print(out, size, "%.1f s", v); }
void fmtWidth(void*, double v, char* out, size_t size) { print(out, size, "%.1f px", v); }
void fmtPx(void*, double v, char* out, size_t size) { print(out, size, "%.0f px", v); }
void fmtPercent(void*, double v, char* out, size_t size) { print(out, size, "%.0f%%", v * 100.0); }
void fmtFloat1(void*, double v, char* out, size_t size) { print(out, size, "%.1f", v); }
void fmtFloat2(void*, double v, char* out, size_t size) { print(out, size, "%.2f", v); }
void fmtSpeed(void*, double v, char* out, size_t size) { print(out, size, "%.1f ms", 1000.0 * spectrogramRowSeconds(v)); }

void fmtColormap(void*, double v, char* out, size_t size) {
    // The local string keeps the name alive and null-terminated while snprintf reads it.
    const std::string name(spectrogram::colormapName(int(std::lround(v))));
    std::snprintf(out, size, "%s", name.c_str());
}

void fmtScale(void*, double v, char* out, size_t size) {
    const double f = scopeGain(v);
    // Drops decimals as the gain grows: 0.25x, 4.0x, 16x. The choice is made before rounding, so
    // 9.96 still takes one decimal and reads 10.0x.
    print(out, size, f >= 10.0 ? "%.0fx" : f >= 1.0 ? "%.1fx" : "%.2fx", f);
}

void fmtTimeDiv(void*, double v, char* out, size_t size) {
    // One division is a tenth of scopeWindowSeconds for the same value: the default 50 ms window
    // reads as 5 ms. The two constants must change together, along with timeChipValue.
    PlotLayerGraticule::formatTimeDivision(std::pow(10.0, 5.0 * v) * 0.00001, out, size);
}

void fmtPersist(void*, double v, char* out, size_t size) {
    const double p = persistenceSeconds(v);
    // The unit and decimals follow the size: 0.01 s reads 10.0 ms, 0.25 s reads 250 ms and 1.5 s
    // reads 1.50 s.
    if (p >= 1.0)
        print(out, size, "%.2f s", p);
    else
        print(out, size, p >= 0.1 ? "%.0f ms" : "%.1f ms", 1000.0 * p);
}

} // namespace zr::analyzer
