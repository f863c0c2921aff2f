/*
 * Checks that every parameter text the instrument shows can be typed back through the unit's
 * property selectors. Each value goes to text, back to a value and to text again, and the two
 * texts must match. The whole pass then runs again under a decimal-comma locale and must yield
 * identical texts.
 */
#include "support/decimal_comma_locale.h"
#include "test_host.h"
#include "zra/formats/auv2/cf_value.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zra::test {
namespace {

using namespace au;

const float kPositions[] = {0.0f, 0.02f, 0.37f, 0.5f, 0.81f, 0.999f, 1.0f};

// The returned string is copied before its reference is released, as the caller owns it.
std::string textOf(Unit& u, ParameterId id, float value) {
    ParameterStringFromValue toText{id, &value, nullptr};
    EXPECT_EQ(u.get(prop::kParameterStringFromValue, 0, 0, toText), err::kOk);
    std::string text(cf::stringText(toText.outString));
    cf::release(toText.outString);
    return text;
}

// The instrument's value texts typed back through the host's selector: each
// gives a value that shows the same text, through the same parsers as the
// VST 3 shell; a text that is no value is refused. Returns the texts.
std::vector<std::string> typeEveryTextBack(Unit& u) {
    const ParamStore& params = u.shell()->instance.params;
    std::vector<std::string> texts;
    for (unsigned i = 0; i < params.count(); ++i) {
        const ParamDef& p = params.def(i);
        for (float position : kPositions) {
            // Maps a position onto the parameter's range: -12 to 12 at 0.37 gives -3.12.
            const float value = p.minValue + position * (p.maxValue - p.minValue);
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(value));
            const std::string text = textOf(u, p.id, value);
            texts.push_back(text);
            cf::Ref typed = cf::makeString(text);
            ParameterValueFromString fromText{p.id, typed, -1.0f};
            EXPECT_EQ(u.get(prop::kParameterValueFromString, 0, 0, fromText), err::kOk) << text;
            cf::release(typed);
            // Texts are compared, not values, because a rounded text may parse to a slightly
            // different number than the one it was made from.
            EXPECT_EQ(textOf(u, p.id, fromText.outValue), text) << "read back as " << fromText.outValue;
        }
        cf::Ref junk = cf::makeString("no value");
        ParameterValueFromString fromJunk{p.id, junk, -1.0f};
        EXPECT_EQ(u.get(prop::kParameterValueFromString, 0, 0, fromJunk), err::kParam) << p.name;
        cf::release(junk);
    }
    return texts;
}

TEST(Auv2TypedValues, InstrumentTextsComeBackToTheirValueInEitherLocale) {
    Unit u(instrumentComponent());
    ASSERT_EQ(u.openStatus, err::kOk);
    ASSERT_EQ(u.shell()->instance.params.count(), 43u);
    // Collected before the locale changes, as the reference for the second pass.
    const std::vector<std::string> plain = typeEveryTextBack(u);
    ZR_ENTER_DECIMAL_COMMA_LOCALE(comma);
    EXPECT_EQ(typeEveryTextBack(u), plain) << "the same bytes with a decimal comma";
}

} // namespace
} // namespace zra::test
