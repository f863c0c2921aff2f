#pragma once

#include <cstddef>
#include <cstdint>

namespace zr::analyzer {

// Where a setting's control sits and what it is.
enum class ControlKind : uint8_t { ToolbarChip = 0, ToolbarToggle = 1, PanelChip = 2, Gradient = 3, Colour = 4, Look = 5 };

using Formatter = void (*)(void* user, double value, char* buffer, size_t size);

// One adjustable property of the analyzer view. A chip with choices holds
// the choice's index; two or more steps make a value stepped.
struct Control {
    const char* label;
    double minimum, maximum, defaultValue;
    int steps;
    const char* const* choices;
    int choiceCount;
    Formatter formatter;
    uint8_t mode; // 0 spectrum, 1 spectrogram, 2 oscilloscope
    ControlKind kind;
    bool menu;
    uint16_t recordId;
    bool look;
};

constexpr int kControlCount = 66;
// The id of the widget that shows setting k.
constexpr uint32_t kControlIdBase = 0x616E6C00u;

// The rows, by setting number.
enum Setting : int {
    SpecFft = 0, SpecTilt, SpecFreeze, SpecLook, SpecScale, SpecSmooth, SpecKeys, SpecMin, SpecMax, SpecFall,
    SpecPeaks, SpecHold, SpecLabels, SpecFill, SpecLine, SpecWidth, SpecColor, SpecRamp, SpecRampBy, SpecDepth,
    SpecStretch, SpecEven, SpecPeak,
    GramFft = 23, GramFreeze, GramFloor, GramRange, GramTilt, GramSpeed, GramMap, GramDir, GramScale, GramStereo,
    GramSharp, GramSmooth, GramKeys,
    ScopeScale = 36, ScopeTime, ScopeXy, ScopeFreeze, ScopeLook, ScopeFit, ScopeSync, ScopeCorr, ScopeChan,
    ScopeTrace, ScopeTrace2, ScopeBeam, ScopeGain, ScopeAutoGain, ScopePersist, ScopeTrail, ScopeGamma, ScopeBloom,
    ScopeGlow, ScopeRadius, ScopeFace, ScopeBlend, ScopeLift, ScopeVignette, ScopeScan, ScopeGrain, ScopeGlass,
    ScopeBend, ScopeDust, ScopeGrid,
};

const Control& control(int k);
bool isPanelRow(const Control& c);

// The value mappings the settings use.
double spectrogramRowSeconds(double speed);
double scopeGain(double scale);
double scopeWindowSeconds(double time);
double persistenceSeconds(double persist);
// The inverse mappings, from what the oscilloscope shows back to the chips.
double timeChipValue(double windowSeconds);
double scaleChipValue(double autoGain);

// The spectrum's value limits: at least 6 dB apart even when MIN is above MAX.
struct DbLimits {
    double lo, hi;
};
DbLimits valueLimits(double minDb, double maxDb);

// The texts of the chips (C formatting into the buffer).
void fmtFft256(void*, double v, char* out, size_t size);
void fmtFft1024(void*, double v, char* out, size_t size);
void fmtDbOct(void*, double v, char* out, size_t size);
void fmtDb(void*, double v, char* out, size_t size);
void fmtFall(void*, double v, char* out, size_t size);
void fmtHold(void*, double v, char* out, size_t size);
void fmtWidth(void*, double v, char* out, size_t size);
void fmtPx(void*, double v, char* out, size_t size);
void fmtPercent(void*, double v, char* out, size_t size);
void fmtFloat1(void*, double v, char* out, size_t size);
void fmtFloat2(void*, double v, char* out, size_t size);
void fmtSpeed(void*, double v, char* out, size_t size);
void fmtColormap(void*, double v, char* out, size_t size);
void fmtScale(void*, double v, char* out, size_t size);
void fmtTimeDiv(void*, double v, char* out, size_t size);
void fmtPersist(void*, double v, char* out, size_t size);

} // namespace zr::analyzer
