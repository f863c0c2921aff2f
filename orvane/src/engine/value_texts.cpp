#include "engine/value_texts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    return std::snprintf(buf, size, "%s", word);
}

int writeFrequency(double hz, char* buf, size_t size) {
    if (std::isnan(hz)) return std::snprintf(buf, size, "-- Hz");
    double m = std::fabs(hz);
    if (m < 9.995) return std::snprintf(buf, size, "%.2f Hz", hz);
    if (m < 99.95) return std::snprintf(buf, size, "%.1f Hz", hz);
    if (m < 999.5) return std::snprintf(buf, size, "%.0f Hz", hz);
    if (m < 9995) return std::snprintf(buf, size, "%.2f kHz", hz / 1000.0);
    return std::snprintf(buf, size, "%.1f kHz", hz / 1000.0);
}

int writeTime(double ms, char* buf, size_t size) {
    if (std::isnan(ms)) return std::snprintf(buf, size, "-- ms");
    double m = std::fabs(ms);
    if (m < 9.995) return std::snprintf(buf, size, "%.2f ms", ms);
    if (m < 99.95) return std::snprintf(buf, size, "%.1f ms", ms);
    if (m < 999.5) return std::snprintf(buf, size, "%.0f ms", ms);
    if (m < 9995) return std::snprintf(buf, size, "%.2f s", ms / 1000.0);
    return std::snprintf(buf, size, "%.1f s", ms / 1000.0);
}

int writeLevel(double gain, char* buf, size_t size) {
    if (gain > 0) {
        double db = 20.0 * std::log10(gain);
        if (db > -200.0) return std::snprintf(buf, size, "%+.1f dB", signedZero(db, 1));
    }
    return std::snprintf(buf, size, "-inf dB");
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

int writeEnvelopeTime(const double* table, float value, char* buf, size_t size) {
    return writeTime(interpolateLog(table, 8, value), buf, size);
}

// Mixer source gain of a pot of value x between rTop * x and the rest of the
// pot plus a tail resistor, into a 10 kOhm summing resistor.
double potSourceGain(double x, double potOhms, double tailOhms) {
    double a = potOhms * x;
    double b = potOhms * (1.0 - x) + tailOhms;
    return (a / (a + b)) / (a * b / (a + b) + 10000.0);
}

bool parseWords(const char* text, const char* const* words, int count, float& value) {
    if (text == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(text, words[i]) == 0) {
            value = static_cast<float>(i);
            return true;
        }
    }
    char* end = nullptr;
    float number = std::strtof(text, &end);
    if (end == text) return false;
    value = number;
    return true;
}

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
    double s = (value - 0.5) * 2.0 * 0.49999999999999994 * 12.0;
    double whole = std::round(s);
    // Printed as a double: a value from far outside the knob's range would
    // not fit an int. Adding zero turns -0 into +0.
    if (std::fabs(s - whole) < 0.005) return std::snprintf(buf, size, "%+.0f st", whole + 0.0);
    return std::snprintf(buf, size, "%+.2f st", s);
}

int fmtTuneCommon(float value, char* buf, size_t size) {
    double c = (value - 0.5) * 2.0 * 0.10638297872340426 * kVoltsPerOctaveToCents;
    return std::snprintf(buf, size, "%+.1f ct", signedZero(c, 1));
}

int fmtLfoRate(float value, char* buf, size_t size) {
    return writeFrequency(1.0 / (2.0 * lfoHalfPeriodSeconds(value)), buf, size);
}

int fmtVoiceLevel(float value, char* buf, size_t size) {
    return writeLevel(potSourceGain(value, 47000.0, 1304.3478260869565) / kVoiceFullScale, buf, size);
}

int fmtUnisonLevel(float value, char* buf, size_t size) {
    return writeLevel(potSourceGain(value, 10000.0, 2500.0) / kUnisonFullScale, buf, size);
}

int fmtVolume(float value, char* buf, size_t size) {
    return writeLevel(value, buf, size);
}

int fmtVibrato(float value, char* buf, size_t size) {
    double cents = value * 4.84 * 0.010638297872340425 * kVoltsPerOctaveToCents;
    return std::snprintf(buf, size, "%.1f ct", cents);
}

int fmtTremolo(float value, char* buf, size_t size) {
    double x = value;
    double b = 10000.0 * x * (1.0 - x) + 82000.0;
    double v = (x / b) / (1.0 / b + 0.0005813265333227083) * 4.84 * 49.114554463737434;
    return std::snprintf(buf, size, "%+.2f oct", signedZero(v, 2));
}

int fmtFilterDepth(float value, char* buf, size_t size) {
    double x = value;
    double b = 10000.0 * x * (1.0 - x) + 47000.0;
    double v = (x / b) / (1.0 / b + 0.0005600499375780274 + 1.2195121951219513e-05) * 5.29 * 49.114554463737434;
    return std::snprintf(buf, size, "%+.2f oct", signedZero(v, 2));
}

int fmtSharpness(float value, char* buf, size_t size) {
    return std::snprintf(buf, size, "%.1f %%", signedZero(100.0 * value, 1));
}

int fmtLevelVolts(float value, char* buf, size_t size) {
    return std::snprintf(buf, size, "%.2f V", signedZero(10.0 * value, 2));
}

int fmtRange(float value, char* buf, size_t size) {
    return writeFrequency(interpolateLog(kRangeHz, 10, value), buf, size);
}

int fmtFilterAttack(float value, char* buf, size_t size) {
    return writeEnvelopeTime(kFilterAttackMs, value, buf, size);
}

int fmtFilterDecay(float value, char* buf, size_t size) {
    return writeEnvelopeTime(kFilterDecayMs, value, buf, size);
}

int fmtAmpAttack(float value, char* buf, size_t size) {
    return writeEnvelopeTime(kAmpAttackMs, value, buf, size);
}

int fmtAmpDecay(float value, char* buf, size_t size) {
    return writeEnvelopeTime(kAmpDecayMs, value, buf, size);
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

bool parseReg(const char* text, float& value) { return parseWords(text, kRegNames, 5, value); }
bool parseWave(const char* text, float& value) { return parseWords(text, kWaveNames, 3, value); }
bool parseOnOff(const char* text, float& value) { return parseWords(text, kOnOffNames, 2, value); }
bool parseLfoWave(const char* text, float& value) { return parseWords(text, kLfoWaveNames, 4, value); }
bool parseUnison(const char* text, float& value) { return parseWords(text, kUnisonNames, 2, value); }
bool parsePower(const char* text, float& value) { return parseWords(text, kPowerNames, 2, value); }
bool parseFactor(const char* text, float& value) { return parseWords(text, kFactorNames, 3, value); }

float snapTuneVoice(float value) {
    // One semitone of the +-6 semitone knob, in single precision on purpose:
    // the snapped values are the ones the editor stores.
    const float semitone = 0.083333336f;
    return std::round((value - 0.5f) / semitone) * semitone + 0.5f;
}

} // namespace orvane
