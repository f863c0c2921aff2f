/*
 * Converts parameter values to display text and parses typed text back. The formatters pick unit
 * and precision by size and return what snPrintf returns. The parsers return false and leave value
 * untouched when they find no number, and they mostly ignore what follows it, apart from the unit
 * or side letters they look for.
 */
#include "zra/core/value_text.h"

#include "qk/string/cstring.h"
#include "qk/string/format.h"
#include "qk/string/number_text.h"

#include <cmath>

namespace zra {

namespace {

const char* skipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    return s;
}

} // namespace

// Tests run from the largest range down: 2500 prints as "2.50 kHz", 440 as "440 Hz" and 0.5 as
// "0.500 Hz".
int formatFrequencyHz(float value, char* buffer, size_t size) {
    const double x = value;
    if (x >= 1000.0) return qk::snPrintf(buffer, size, "%.2f kHz", x / 1000.0);
    if (x >= 100.0) return qk::snPrintf(buffer, size, "%.0f Hz", x);
    if (x >= 1.0) return qk::snPrintf(buffer, size, "%.1f Hz", x);
    return qk::snPrintf(buffer, size, "%.3f Hz", x);
}

bool parseFrequencyHz(const char* text, float& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    double v = qk::textToDouble(text, &end);
    if (end == text) return false;
    const char* rest = skipBlanks(end);
    // Just the first letter counts, so "2.5k" and "2.5 kHz" both give 2500.
    if (*rest == 'k' || *rest == 'K') v *= 1000.0;
    value = float(v);
    return true;
}

// The stored value is a fraction: 0.5 prints as "50 %", and parsePercent divides by 100 again.
int formatPercent(float value, char* buffer, size_t size) {
    return qk::snPrintf(buffer, size, "%g %%", double(value) * 100.0);
}

bool parsePercent(const char* text, float& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    const double v = qk::textToDouble(text, &end);
    if (end == text) return false;
    value = float(v / 100.0);
    return true;
}

int formatDecibels(float value, char* buffer, size_t size) {
    // -96 dB stands for silence; parseDecibels turns "-inf" back into the same value.
    if (value <= -96.0f) return qk::snPrintf(buffer, size, "-inf dB");
    return qk::snPrintf(buffer, size, "%.1f dB", double(value));
}

bool parseDecibels(const char* text, float& value) {
    if (text == nullptr) return false;
    while (*text == ' ')
        ++text;
    if (qk::strEqualsIgnoreCase(text, "-inf") || qk::strEqualsIgnoreCase(text, "-inf db")) {
        value = -96.0f;
        return true;
    }
    char* end = nullptr;
    const float v = qk::textToFloat(text, &end);
    if (end == text) return false;
    value = v;
    return true;
}

int formatMilliseconds(float value, char* buffer, size_t size) {
    const double x = value;
    // Seconds lose a decimal from 10 up: 1500 gives "1.50 s" and 12500 gives "12.5 s".
    if (x >= 1000.0) return qk::snPrintf(buffer, size, x / 1000.0 < 10.0 ? "%.2f s" : "%.1f s", x / 1000.0);
    return qk::snPrintf(buffer, size, x < 10.0 ? "%.1f ms" : "%.0f ms", x);
}

bool parseMilliseconds(const char* text, float& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    float v = qk::textToFloat(text, &end);
    if (end == text) return false;
    const char* rest = end;
    while (*rest == ' ')
        ++rest;
    // Only a lone trailing s means seconds: "ms" and "sec" are left alone.
    if ((rest[0] == 's' || rest[0] == 'S') && rest[1] == 0) v *= 1000.0f;
    value = v;
    return true;
}

// Pan runs from -1 to 1, so -0.3 prints as "L30"; values that are nearly 0 print as "C".
int formatPan(float value, char* buffer, size_t size) {
    if (std::fabs(value) < 0.005f) return qk::snPrintf(buffer, size, "C");
    return qk::snPrintf(buffer, size, "%c%.0f", value < 0.0f ? 'L' : 'R', std::fabs(double(value)) * 100.0);
}

namespace {

int sideOf(char c) {
    if (c == 'L' || c == 'l') return -1;
    if (c == 'R' || c == 'r') return 1;
    return 0;
}

} // namespace

bool parsePan(const char* text, float& value) {
    if (text == nullptr) return false;
    const char* s = skipBlanks(text);
    if (*s == 'C' || *s == 'c') {
        value = 0.0f;
        return true;
    }
    // The side letter may stand before or after the number, and a leading one wins. With no letter
    // the sign decides, so "L30", "30L" and "-30" all give -0.3.
    int side = sideOf(*s);
    if (side != 0) ++s;
    char* end = nullptr;
    const double number = qk::textToDouble(s, &end);
    if (end == s) return false;
    if (side == 0) side = sideOf(*skipBlanks(end));
    if (side == 0) side = number < 0.0 ? -1 : 1;
    double r = std::fabs(number) / 100.0 * side;
    // Numbers beyond 100 are limited to the hard left or right position.
    r = r < -1.0 ? -1.0 : r > 1.0 ? 1.0 : r;
    value = float(r);
    return true;
}

} // namespace zra
