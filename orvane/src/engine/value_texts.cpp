#include "engine/value_texts.h"

#include "qk/string/format.h"
#include "qk/string/number_text.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace orvane {

const char* const kRegNames[5] = {"32'", "16'", "8'", "4'", "2'"};
const char* const kWaveNames[3] = {"SQUARE", "PULSE", "SAW"};
const char* const kOnOffNames[2] = {"OUT", "IN"};
const char* const kLfoWaveNames[4] = {"TRIANGLE", "SQUARE", "RAMP UP", "RAMP DOWN"};
const char* const kUnisonNames[2] = {"VOICES", "UNISON"};
const char* const kPowerNames[2] = {"OFF", "ON"};
const char* const kFactorNames[3] = {"1x", "2x", "4x"};

const double kRangeHz[11] = {12500, 8700, 5600, 3400, 2000, 1200, 700, 410, 230, 130, 68};
const double kFilterAttackMs[9] = {1.1, 36.9, 98.8, 206.1, 392.0, 714.2, 1272.9, 2242.4, 3927.3};
const double kFilterDecayMs[9] = {215.4, 215.4, 215.5, 252.7, 448.8, 815.2, 1449.1, 2543.5, 4424.4};
const double kAmpAttackMs[9] = {1.4, 51.2, 137.3, 286.5, 544.9, 992.8, 1769.2, 3115.8, 5453.9};
const double kAmpDecayMs[9] = {25.8, 39.7, 107.1, 223.8, 426.1, 776.2, 1382.0, 2429.5, 4238.5};

namespace {

// Mixer network of a voice level pot: 47 kOhm pot, 1304 Ohm tail, 10 kOhm
// summing resistor; the result is normalised to the pot fully open.
constexpr double kVoiceFullScale = 8.634185303514378e-05;
constexpr double kUnisonFullScale = 6.666666666666667e-05;
constexpr double kVoltsPerOctaveToCents = 1200.0;

// Keeps "-0.0" off the panel: a value that prints as zero prints as +0.
double signedZero(double v, int decimals) {
    double half = 0.5 * std::pow(10.0, -decimals);
    return std::fabs(v) < half ? 0.0 : v;
}

int writeWord(char* buf, size_t size, const char* word) {
    return qk::snPrintf(buf, size, "%s", word);
}

int writeFrequency(double hz, char* buf, size_t size) {
    if (std::isnan(hz)) return qk::snPrintf(buf, size, "-- Hz");
    double m = std::fabs(hz);
    if (m < 9.995) return qk::snPrintf(buf, size, "%.2f Hz", hz);
    if (m < 99.95) return qk::snPrintf(buf, size, "%.1f Hz", hz);
    if (m < 999.5) return qk::snPrintf(buf, size, "%.0f Hz", hz);
    if (m < 9995) return qk::snPrintf(buf, size, "%.2f kHz", hz / 1000.0);
    return qk::snPrintf(buf, size, "%.1f kHz", hz / 1000.0);
}

int writeTime(double ms, char* buf, size_t size) {
    if (std::isnan(ms)) return qk::snPrintf(buf, size, "-- ms");
    double m = std::fabs(ms);
    if (m < 9.995) return qk::snPrintf(buf, size, "%.2f ms", ms);
    if (m < 99.95) return qk::snPrintf(buf, size, "%.1f ms", ms);
    if (m < 999.5) return qk::snPrintf(buf, size, "%.0f ms", ms);
    if (m < 9995) return qk::snPrintf(buf, size, "%.2f s", ms / 1000.0);
    return qk::snPrintf(buf, size, "%.1f s", ms / 1000.0);
}

// A gain in dB; -inf for no gain and for anything below -200 dB, which the
// panel shows as "-inf dB" (NaN counts as no gain).
double decibels(double gain) {
    if (gain > 0) {
        double db = 20.0 * std::log10(gain);
        if (db > -200.0) return db;
    }
    return -INFINITY;
}

int writeLevel(double db, char* buf, size_t size) {
    if (db == -INFINITY) return qk::snPrintf(buf, size, "-inf dB");
    return qk::snPrintf(buf, size, "%+.1f dB", signedZero(db, 1));
}

// Geometric interpolation through a table of n + 1 breakpoints spread over
// the knob; NaN stays NaN so that the text rule can show it.
double interpolateLog(const double* table, int n, double x) {
    double a = n * x;
    if (std::isnan(a)) return a;
    if (a <= 0) return table[0];
    if (a >= n) return table[n];
    int i = static_cast<int>(a);
    return table[i] * std::pow(table[i + 1] / table[i], a - i);
}

// Mixer source gain of a pot of value x between rTop * x and the rest of the
// pot plus a tail resistor, into a 10 kOhm summing resistor.
double potSourceGain(double x, double potOhms, double tailOhms) {
    double a = potOhms * x;
    double b = potOhms * (1.0 - x) + tailOhms;
    return (a / (a + b)) / (a * b / (a + b) + 10000.0);
}

// What each continuous knob shows, in the unit its text is written in, for
// knob position x. The formatters write these and the parsers invert them.
double tuneVoiceSemitones(double x) { return (x - 0.5) * 2.0 * 0.49999999999999994 * 12.0; }
double tuneCommonCents(double x) { return (x - 0.5) * 2.0 * 0.10638297872340426 * kVoltsPerOctaveToCents; }
double lfoRateHz(double x) { return 1.0 / (2.0 * lfoHalfPeriodSeconds(x)); }
double voiceLevelDb(double x) { return decibels(potSourceGain(x, 47000.0, 1304.3478260869565) / kVoiceFullScale); }
double unisonLevelDb(double x) { return decibels(potSourceGain(x, 10000.0, 2500.0) / kUnisonFullScale); }
double volumeDb(double x) { return decibels(x); }
double vibratoCents(double x) { return x * 4.84 * 0.010638297872340425 * kVoltsPerOctaveToCents; }

double tremoloOctaves(double x) {
    double b = 10000.0 * x * (1.0 - x) + 82000.0;
    return (x / b) / (1.0 / b + 0.0005813265333227083) * 4.84 * 49.114554463737434;
}

double filterDepthOctaves(double x) {
    double b = 10000.0 * x * (1.0 - x) + 47000.0;
    return (x / b) / (1.0 / b + 0.0005600499375780274 + 1.2195121951219513e-05) * 5.29 * 49.114554463737434;
}

double sharpnessPercent(double x) { return 100.0 * x; }
double levelVolts(double x) { return 10.0 * x; }
double rangeHz(double x) { return interpolateLog(kRangeHz, 10, x); }
double filterAttackMs(double x) { return interpolateLog(kFilterAttackMs, 8, x); }
double filterDecayMs(double x) { return interpolateLog(kFilterDecayMs, 8, x); }
double ampAttackMs(double x) { return interpolateLog(kAmpAttackMs, 8, x); }
double ampDecayMs(double x) { return interpolateLog(kAmpDecayMs, 8, x); }

using Quantity = double (*)(double x);

// A unit a value text may carry, and what one of it is in the first unit of
// its list; a bare number is read in that first unit.
struct Unit {
    std::string_view name;
    double scale;
};

constexpr Unit kSemitones[] = {{"st", 1.0}};
constexpr Unit kCents[] = {{"ct", 1.0}};
constexpr Unit kHertz[] = {{"Hz", 1.0}, {"kHz", 1000.0}};
constexpr Unit kDecibels[] = {{"dB", 1.0}};
constexpr Unit kOctaves[] = {{"oct", 1.0}};
constexpr Unit kPercent[] = {{"%", 1.0}};
constexpr Unit kMilliseconds[] = {{"ms", 1.0}, {"s", 1000.0}};
constexpr Unit kVolts[] = {{"V", 1.0}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A number typed the way the formatters write one: a sign, digits and at
// most one point (no exponent, no "inf"). Sets the number and half a unit of
// its last digit, the rounding the text stands for; returns the characters
// taken, 0 when the text does not start so.
size_t readDecimal(std::string_view s, double& value, double& halfStep) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] == '.' && !point) {
            point = true;
        } else if (isDigit(s[i])) {
            ++digits;
            if (point) ++decimals;
        } else {
            break;
        }
    }
    if (digits == 0 || qk::readNumber(s.substr(0, i), value) != i) return 0;
    halfStep = 0.5 * std::pow(10.0, -decimals);
    return i;
}

// "<number>" or "<number> <unit>" with one of units, blanks around allowed:
// the number in the first unit and its rounding.
bool readQuantity(std::string_view s, const Unit* units, size_t count, double& value, double& halfStep) {
    double number = 0.0, half = 0.0;
    size_t used = readDecimal(s, number, half);
    if (used == 0) return false;
    std::string_view unit = trimBlanks(s.substr(used));
    double scale = 1.0;
    if (!unit.empty()) {
        const Unit* found = nullptr;
        for (size_t i = 0; i < count && !found; ++i)
            if (units[i].name == unit) found = &units[i];
        if (!found) return false;
        scale = found->scale;
    }
    value = number * scale;
    halfStep = half * scale;
    return true;
}

// The knob position whose quantity is target, for a quantity that runs one
// way over the knob (0 to 1). A target beyond the ends by more than its
// text's rounding is no value of the knob and is refused.
bool solveKnob(Quantity quantity, double target, double halfStep, float& value) {
    const double atMin = quantity(0.0), atMax = quantity(1.0);
    const bool rising = atMax >= atMin;
    const double low = rising ? atMin : atMax, high = rising ? atMax : atMin;
    if (!(target >= low - halfStep && target <= high + halfStep)) return false;
    double x;
    if (target <= low) {
        x = rising ? 0.0 : 1.0;
    } else if (target >= high) {
        x = rising ? 1.0 : 0.0;
    } else {
        // Bisection: 64 halvings are far below a float's step anywhere on 0..1.
        double a = 0.0, b = 1.0;
        for (int i = 0; i < 64; ++i) {
            double m = 0.5 * (a + b);
            if ((quantity(m) < target) == rising) {
                a = m;
            } else {
                b = m;
            }
        }
        x = 0.5 * (a + b);
    }
    value = static_cast<float>(x);
    return true;
}

template <size_t N> bool parseQuantity(const char* text, Quantity quantity, const Unit (&units)[N], float& value) {
    if (text == nullptr) return false;
    double target = 0.0, halfStep = 0.0;
    if (!readQuantity(trimBlanks(text), units, N, target, halfStep)) return false;
    return solveKnob(quantity, target, halfStep, value);
}

// "-inf dB" (or "-inf") is the bottom of a level knob; any other text is a
// number of dB.
bool parseLevel(const char* text, Quantity quantity, float& value) {
    if (text == nullptr) return false;
    std::string_view s = trimBlanks(text);
    if (s.substr(0, 4) == "-inf") {
        std::string_view unit = trimBlanks(s.substr(4));
        if (!unit.empty() && unit != "dB") return false;
        return solveKnob(quantity, -INFINITY, 0.0, value);
    }
    return parseQuantity(text, quantity, kDecibels, value);
}

bool parseWords(const char* text, const char* const* words, int count, float& value) {
    if (text == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(text, words[i]) == 0) {
            value = static_cast<float>(i);
            return true;
        }
    }
    float number = 0.0f;
    if (qk::readNumber(text, number) == 0) return false;
    value = number;
    return true;
}

// The voice tune knob's whole semitones, -6 to +6, each computed once here
// in single precision: the editor stores exactly these values, and a table
// cannot be contracted into a fused multiply-add that lands a hair outside
// 0..1 (as -6 semitones did on arm64).
struct SemitoneSnaps {
    static constexpr float kSemitone = 0.083333336f;
    float at[13] = {};
    constexpr SemitoneSnaps() {
        for (int k = -6; k <= 6; ++k)
            at[k + 6] = static_cast<float>(k) * kSemitone + 0.5f;
    }
};

constexpr SemitoneSnaps kSemitoneSnaps;
static_assert(kSemitoneSnaps.at[0] == 0.0f && kSemitoneSnaps.at[6] == 0.5f && kSemitoneSnaps.at[12] == 1.0f);

} // namespace

int roundSwitch(float value, int last) {
    if (std::isnan(value)) return 0;
    double r = std::round(static_cast<double>(value));
    if (r < 0) return 0;
    if (r > last) return last;
    return static_cast<int>(r);
}

double lfoHalfPeriodSeconds(double x) {
    // Reverse-log 470 kOhm pot (ln 81 law) with a 4.7 kOhm resistor across
    // its lower part, timing a capacitor.
    double g = (std::exp((1.0 - x) * 4.394449154672439) - 1.0) / 80.0;
    double h = (1.0 - g) * 470000.0;
    double r = g * 470000.0 + h * 4700.0 / (h + 4700.0);
    return ((r - 4700.0) * 4.9326 / 470000.0 + 0.0594) * 0.5;
}

int fmtTuneVoice(float value, char* buf, size_t size) {
    double s = tuneVoiceSemitones(value);
    double whole = std::round(s);
    // Printed as a double: a value from far outside the knob's range would
    // not fit an int. Adding zero turns -0 into +0.
    if (std::fabs(s - whole) < 0.005) return qk::snPrintf(buf, size, "%+.0f st", whole + 0.0);
    return qk::snPrintf(buf, size, "%+.2f st", s);
}

int fmtTuneCommon(float value, char* buf, size_t size) {
    return qk::snPrintf(buf, size, "%+.1f ct", signedZero(tuneCommonCents(value), 1));
}

int fmtLfoRate(float value, char* buf, size_t size) {
    return writeFrequency(lfoRateHz(value), buf, size);
}

int fmtVoiceLevel(float value, char* buf, size_t size) {
    return writeLevel(voiceLevelDb(value), buf, size);
}

int fmtUnisonLevel(float value, char* buf, size_t size) {
    return writeLevel(unisonLevelDb(value), buf, size);
}

int fmtVolume(float value, char* buf, size_t size) {
    return writeLevel(volumeDb(value), buf, size);
}

int fmtVibrato(float value, char* buf, size_t size) {
    return qk::snPrintf(buf, size, "%.1f ct", vibratoCents(value));
}

int fmtTremolo(float value, char* buf, size_t size) {
    return qk::snPrintf(buf, size, "%+.2f oct", signedZero(tremoloOctaves(value), 2));
}

int fmtFilterDepth(float value, char* buf, size_t size) {
    return qk::snPrintf(buf, size, "%+.2f oct", signedZero(filterDepthOctaves(value), 2));
}

int fmtSharpness(float value, char* buf, size_t size) {
    return qk::snPrintf(buf, size, "%.1f %%", signedZero(sharpnessPercent(value), 1));
}

int fmtLevelVolts(float value, char* buf, size_t size) {
    return qk::snPrintf(buf, size, "%.2f V", signedZero(levelVolts(value), 2));
}

int fmtRange(float value, char* buf, size_t size) {
    return writeFrequency(rangeHz(value), buf, size);
}

int fmtFilterAttack(float value, char* buf, size_t size) {
    return writeTime(filterAttackMs(value), buf, size);
}

int fmtFilterDecay(float value, char* buf, size_t size) {
    return writeTime(filterDecayMs(value), buf, size);
}

int fmtAmpAttack(float value, char* buf, size_t size) {
    return writeTime(ampAttackMs(value), buf, size);
}

int fmtAmpDecay(float value, char* buf, size_t size) {
    return writeTime(ampDecayMs(value), buf, size);
}

int fmtReg(float value, char* buf, size_t size) {
    return writeWord(buf, size, kRegNames[roundSwitch(value, 4)]);
}

int fmtWave(float value, char* buf, size_t size) {
    return writeWord(buf, size, kWaveNames[roundSwitch(value, 2)]);
}

int fmtOnOff(float value, char* buf, size_t size) {
    return writeWord(buf, size, kOnOffNames[roundSwitch(value, 1)]);
}

int fmtLfoWave(float value, char* buf, size_t size) {
    return writeWord(buf, size, kLfoWaveNames[roundSwitch(value, 3)]);
}

int fmtUnison(float value, char* buf, size_t size) {
    return writeWord(buf, size, kUnisonNames[roundSwitch(value, 1)]);
}

int fmtPower(float value, char* buf, size_t size) {
    return writeWord(buf, size, kPowerNames[roundSwitch(value, 1)]);
}

int fmtFactor(float value, char* buf, size_t size) {
    return writeWord(buf, size, kFactorNames[roundSwitch(value, 2)]);
}

bool parseTuneVoice(const char* text, float& value) {
    return parseQuantity(text, tuneVoiceSemitones, kSemitones, value);
}
bool parseTuneCommon(const char* text, float& value) {
    return parseQuantity(text, tuneCommonCents, kCents, value);
}
bool parseLfoRate(const char* text, float& value) {
    return parseQuantity(text, lfoRateHz, kHertz, value);
}
bool parseVoiceLevel(const char* text, float& value) {
    return parseLevel(text, voiceLevelDb, value);
}
bool parseUnisonLevel(const char* text, float& value) {
    return parseLevel(text, unisonLevelDb, value);
}
bool parseVolume(const char* text, float& value) {
    return parseLevel(text, volumeDb, value);
}
bool parseVibrato(const char* text, float& value) {
    return parseQuantity(text, vibratoCents, kCents, value);
}
bool parseTremolo(const char* text, float& value) {
    return parseQuantity(text, tremoloOctaves, kOctaves, value);
}
bool parseFilterDepth(const char* text, float& value) {
    return parseQuantity(text, filterDepthOctaves, kOctaves, value);
}
bool parseSharpness(const char* text, float& value) {
    return parseQuantity(text, sharpnessPercent, kPercent, value);
}
bool parseLevelVolts(const char* text, float& value) {
    return parseQuantity(text, levelVolts, kVolts, value);
}
bool parseRange(const char* text, float& value) {
    return parseQuantity(text, rangeHz, kHertz, value);
}
bool parseFilterAttack(const char* text, float& value) {
    return parseQuantity(text, filterAttackMs, kMilliseconds, value);
}
bool parseFilterDecay(const char* text, float& value) {
    return parseQuantity(text, filterDecayMs, kMilliseconds, value);
}
bool parseAmpAttack(const char* text, float& value) {
    return parseQuantity(text, ampAttackMs, kMilliseconds, value);
}
bool parseAmpDecay(const char* text, float& value) {
    return parseQuantity(text, ampDecayMs, kMilliseconds, value);
}

bool parseReg(const char* text, float& value) { return parseWords(text, kRegNames, 5, value); }
bool parseWave(const char* text, float& value) { return parseWords(text, kWaveNames, 3, value); }
bool parseOnOff(const char* text, float& value) { return parseWords(text, kOnOffNames, 2, value); }
bool parseLfoWave(const char* text, float& value) { return parseWords(text, kLfoWaveNames, 4, value); }
bool parseUnison(const char* text, float& value) { return parseWords(text, kUnisonNames, 2, value); }
bool parsePower(const char* text, float& value) { return parseWords(text, kPowerNames, 2, value); }
bool parseFactor(const char* text, float& value) { return parseWords(text, kFactorNames, 3, value); }

float snapTuneVoice(float value) {
    if (std::isnan(value)) return value;
    float k = std::round((value - 0.5f) / SemitoneSnaps::kSemitone);
    k = k < -6.0f ? -6.0f : k > 6.0f ? 6.0f : k;
    return kSemitoneSnaps.at[static_cast<int>(k) + 6];
}

} // namespace orvane
