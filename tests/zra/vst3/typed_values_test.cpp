#include "support/decimal_comma_locale.h"
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

const double kPositions[] = {0.0, 0.02, 0.37, 0.5, 0.81, 0.999, 1.0};

// The whole process in C.UTF-8 for the scope, the previous locale after it.
class CUtf8Locale {
public:
    CUtf8Locale() {
        if (const char* old = std::setlocale(LC_ALL, nullptr)) previous_ = old;
        active_ = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    }
    ~CUtf8Locale() { std::setlocale(LC_ALL, previous_.empty() ? "C" : previous_.c_str()); }
    CUtf8Locale(const CUtf8Locale&) = delete;
    CUtf8Locale& operator=(const CUtf8Locale&) = delete;
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

bool isKnob(const ParamDef& p) {
    return (p.flags & ParamDef::kStepped) == 0;
}

// A host that keeps a parameter's text and sets it back (or lets the user
// type it), through the bundle as a host loads it.
class Vst3TypedValues : public ::testing::Test {
protected:
    Bundle bundle;
    HostedPlugin plugin{bundle};
    void SetUp() override { ASSERT_TRUE(plugin.ok()); }

    std::string textOf(ParamID id, ParamValue v) {
        String128 text;
        EXPECT_EQ(plugin.controller->getParamStringByValue(id, v, text), result::kOk);
        return narrow(text);
    }

    // Every parameter's text at each position comes back through
    // getParamValueByString to a value that shows the same text; the
    // knobs, at the positions of the report, to about the same value.
    // Returns the texts in order.
    std::vector<std::string> typeEveryTextBack() {
        IEditController* c = plugin.controller;
        const PluginDescriptor& d = pluginDescriptor();
        std::vector<std::string> texts;
        for (unsigned i = 0; i < d.numParams; ++i) {
            const ParamDef& p = d.params[i];
            for (double v : kPositions) {
                SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(v));
                const std::string text = textOf(p.id, v);
                texts.push_back(text);
                std::u16string typed(text.begin(), text.end());
                ParamValue back = -1.0;
                EXPECT_EQ(c->getParamValueByString(p.id, typed.data(), back), result::kOk) << text;
                EXPECT_GE(back, 0.0) << text;
                EXPECT_LE(back, 1.0) << text;
                EXPECT_EQ(textOf(p.id, back), text) << "read back as " << back;
                if (isKnob(p) && (v == 0.37 || v == 0.81)) {
                    EXPECT_NEAR(back, v, 0.005) << text;
                }
            }
        }
        return texts;
    }

    // Texts that are no value of their parameter are refused, not clamped
    // to an end of it.
    void refuseNonValues() {
        IEditController* c = plugin.controller;
        const PluginDescriptor& d = pluginDescriptor();
        struct Case {
            ParamID id;
            const char16_t* text;
        };
        const Case cases[] = {
            {1, u"+7 st"},    {1, u"2 ct"},    {5, u"20 Hz"},   {6, u"+1 dB"},   {12, u"20 kHz"},
            {12, u"2.35 ms"}, {13, u"101 %"},  {17, u"11 V"},   {38, u"278 Hz"}, {38, u"6 s"},
            {41, u"3 dB"},    {41, u"-inf V"}, {10, u"-1 oct"}, {4, u"+200 ct"}, {9, u"-3 ct"},
        };
        for (const Case& k : cases) {
            std::u16string text = k.text;
            ParamValue v = -1.0;
            EXPECT_EQ(c->getParamValueByString(k.id, text.data(), v), result::kFalse)
                << d.params[k.id - 1].name << ": " << std::string(text.begin(), text.end());
        }
        for (unsigned i = 0; i < d.numParams; ++i) {
            std::u16string junk = u"no value";
            ParamValue v = -1.0;
            EXPECT_EQ(c->getParamValueByString(d.params[i].id, junk.data(), v), result::kFalse)
                << d.params[i].name;
        }
    }
};

TEST_F(Vst3TypedValues, EveryTextComesBackToItsValueInCUtf8) {
    CUtf8Locale locale;
    ASSERT_TRUE(locale.active()) << "C.UTF-8 is missing";
    const std::vector<std::string> texts = typeEveryTextBack();
    EXPECT_EQ(texts.size(), pluginDescriptor().numParams * std::size(kPositions));
    refuseNonValues();
}

// A host built on Qt runs the plug-in with a decimal comma: the texts are
// the same bytes as in C.UTF-8 ("0.20 Hz") and come back the same way.
TEST_F(Vst3TypedValues, EveryTextComesBackToItsValueWithADecimalComma) {
    std::vector<std::string> plain;
    {
        CUtf8Locale locale;
        ASSERT_TRUE(locale.active()) << "C.UTF-8 is missing";
        for (unsigned i = 0; i < pluginDescriptor().numParams; ++i)
            for (double v : kPositions)
                plain.push_back(textOf(pluginDescriptor().params[i].id, v));
    }
    ZR_ENTER_DECIMAL_COMMA_LOCALE(comma);
    EXPECT_EQ(typeEveryTextBack(), plain);
    refuseNonValues();
}

} // namespace
} // namespace zra::test
