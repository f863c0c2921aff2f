/*
 * Checks that value formatting and parsing do not depend on the decimal separator of the process
 * locale. Each formatter and parser runs over a shared list of inputs, once before and once after
 * switching to a decimal comma, and the two result lists must be equal.
 */
#include "support/decimal_comma_locale.h"
#include "zra/core/value_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zra {
namespace {

using FormatText = int (*)(float, char*, size_t);
using ParseText = bool (*)(const char*, float&);

const FormatText kTextFormatters[] = {formatFrequencyHz, formatPercent, formatDecibels, formatMilliseconds,
                                      formatPan};
const ParseText kTextParsers[] = {parseFrequencyHz, parsePercent, parseDecibels, parseMilliseconds, parsePan};
const float kTextValues[] = {0.5f, 0.125f, 12.34f, 999.9f, 1500.0f, 12500.0f, -3.25f, -0.5f};
const char* const kTypedTexts[] = {"1.5 kHz", "0.25",    "12.5 %", "-3.5 dB",
                                   "1.5 s",   "2.75 ms", "L12.5",  "0,5"};

std::vector<std::string> allTexts() {
    std::vector<std::string> texts;
    for (FormatText format : kTextFormatters)
        for (float v : kTextValues) {
            char buffer[64];
            format(v, buffer, sizeof buffer);
            texts.push_back(buffer);
        }
    return texts;
}

std::vector<float> allParsed() {
    std::vector<float> values;
    for (ParseText parse : kTextParsers)
        for (const char* text : kTypedTexts) {
            float v = -1.0f;
            // Each parser also gets texts with units of other kinds. A rejected text is recorded
            // as -1, so acceptance is compared as well as the number.
            values.push_back(parse(text, v) ? v : -1.0f);
        }
    return values;
}

// In a host with a decimal comma the texts are the same bytes ("1.50 kHz")
// and a typed text reads as the same number as in the C locale.
TEST(ValueText, SameTextsAndNumbersWithADecimalComma) {
    // Both baselines have to be taken before the locale changes. Index 4 is the first formatter,
    // formatFrequencyHz, with 1500.
    const std::vector<std::string> texts = allTexts();
    const std::vector<float> parsed = allParsed();
    ASSERT_EQ(texts[4], "1.50 kHz");
    ZR_ENTER_DECIMAL_COMMA_LOCALE(comma);
    EXPECT_EQ(allTexts(), texts);
    EXPECT_EQ(allParsed(), parsed);
}

} // namespace
} // namespace zra
