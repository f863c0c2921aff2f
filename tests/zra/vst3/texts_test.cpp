/*
 * Feeds Cyrillic, Japanese and emoji texts through the plug-in shell and checks what a VST3 host
 * reads back. The fixture writes the names into a test descriptor, builds a plug-in over it and
 * initializes it, and its tests then go both ways: names and value texts out as UTF-16, typed
 * texts in as UTF-16 and matched against UTF-8 names. A separate test covers the byte-limited
 * copies, which need no plug-in. In both encodings a text that is too long has to end between
 * characters, not inside one.
 */
#include "zra/core/param_group.h"
#include "zra/core/test_plugin.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace zra::test {
namespace {

using namespace vst3;

const char* const kCyrillic = "Кларнет";
const char* const kCjk = "音色の明るさ";
const char* const kEmoji = "Keys 🎹 warm";

// Reads up to the first zero unit, so the field must be terminated.
std::u16string units(const TChar* text) {
    return std::u16string(text);
}

// 126 ASCII letters, then the emoji: its surrogate pair would need units 126
// and 127, and the terminator has 127, so the text must end before it.
std::string longName() {
    // That makes 130 bytes in UTF-8 and 128 units in UTF-16.
    return std::string(126, 'a') + "🎹";
}

// Ignores the value, so a text that comes back right can only have come through this callback.
int formatCyrillic(float, char* buffer, size_t size) {
    return std::snprintf(buffer, size, "%s", "громко");
}

// Leaves value alone on a mismatch; only the return tells the caller whether it was set.
bool parseCyrillic(const char* text, float& value) {
    if (std::strcmp(text, "тихо") != 0) return false;
    value = 0.25f;
    return true;
}

// Every kind of text the shell hands a host, over names outside ASCII.
class Vst3Texts : public ::testing::Test {
protected:
    TestPlugin test;
    PluginEntry entry;
    std::unique_ptr<Vst3Plugin> plugin;
    // The test reads this group's name back as unit index 1.
    ParamGroup groups[1] = {{5, -1, kCjk}};
    uint16_t paramGroup[4] = {1, 0, 0, 0};
    std::string longText = longName();

    void SetUp() override {
        test.params[0].name = kCyrillic;
        test.params[0].unit = kCjk;
        // Borrows the buffer of longText, which must not be modified while the plug-in is in use.
        test.params[1].name = longText.c_str();
        test.params[2].format = &formatCyrillic;
        test.params[2].parse = &parseCyrillic;
        test.presets[0].name = kEmoji;
        test.presets[1].name = kCyrillic;
        test.descriptor.numGroups = 1;
        test.descriptor.groups = groups;
        test.descriptor.paramGroup = paramGroup;
        entry = test.entry();
        plugin = std::make_unique<Vst3Plugin>(entry);
        ASSERT_EQ(plugin->initialize(nullptr), result::kOk);
    }
    void TearDown() override { plugin->terminate(); }
};

TEST_F(Vst3Texts, NamesReachTheHostAsUtf16) {
    ParameterInfo info;
    ASSERT_EQ(plugin->getParameterInfo(0, info), result::kOk);
    ParameterInfo cut;
    ASSERT_EQ(plugin->getParameterInfo(1, cut), result::kOk);
    UnitInfo unit;
    ASSERT_EQ(plugin->getUnitInfo(1, unit), result::kOk);
    String128 program, program1, valueText, presetText;
    ASSERT_EQ(plugin->getProgramName(1, 0, program), result::kOk);
    ASSERT_EQ(plugin->getProgramName(1, 1, program1), result::kOk);
    ASSERT_EQ(plugin->getParamStringByValue(12, 0.5, valueText), result::kOk);
    ASSERT_EQ(plugin->getParamStringByValue(Vst3Plugin::kProgramId, 0.0, presetText), result::kOk);
    BusInfo bus;
    ASSERT_EQ(plugin->getBusInfo(kAudio, kOutput, 0, bus), result::kOk);
    struct Case {
        const char* what;
        std::u16string got, want;
    };
    // The wanted texts are UTF-16 literals, so they do not depend on the conversion under test.
    const Case cases[] = {
        {"parameter title", units(info.title), u"Кларнет"},
        {"parameter short title", units(info.shortTitle), u"Кларнет"},
        {"parameter units", units(info.units), u"音色の明るさ"},
        {"unit name", units(unit.name), u"音色の明るさ"},
        {"program name", units(program), u"Keys 🎹 warm"},
        {"program name", units(program1), u"Кларнет"},
        {"value text", units(valueText), u"громко"},
        {"program value text", units(presetText), u"Keys 🎹 warm"},
        {"bus name", units(bus.name), u"Output"},
        {"cut before a pair", units(cut.title), std::u16string(126, u'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    const std::u16string pair = u"🎹";
    ASSERT_EQ(pair.size(), 2u);
    // "Keys " takes units 0 to 4, so the pair starts at 5.
    EXPECT_EQ(units(program).substr(5, 2), pair) << "one surrogate pair";
}

TEST_F(Vst3Texts, TextsFromTheHostAreReadAsUtf16) {
    // -1 is no normalized value, and each later expectation differs from the one before, so a call
    // that leaves v unwritten shows up.
    ParamValue v = -1.0;
    std::u16string name = u"Кларнет";
    ASSERT_EQ(plugin->getParamValueByString(Vst3Plugin::kProgramId, name.data(), v), result::kOk);
    // The name belongs to preset 1, and its value is the index over the last index: 1 / 3.
    EXPECT_DOUBLE_EQ(v, 1.0 / 3.0);
    std::u16string emoji = u"Keys 🎹 warm";
    ASSERT_EQ(plugin->getParamValueByString(Vst3Plugin::kProgramId, emoji.data(), v), result::kOk);
    EXPECT_DOUBLE_EQ(v, 0.0);
    std::u16string quiet = u"тихо";
    ASSERT_EQ(plugin->getParamValueByString(12, quiet.data(), v), result::kOk);
    EXPECT_DOUBLE_EQ(v, 0.25);
    // A lone surrogate is no character: it matches nothing.
    std::u16string broken = u"Keys ";
    // 0xD83C is the first half of the emoji's pair; the space after it cannot complete it.
    broken.push_back(char16_t(0xD83C));
    broken += u" warm";
    EXPECT_EQ(plugin->getParamValueByString(Vst3Plugin::kProgramId, broken.data(), v), result::kFalse);
}

// The factory's 8-bit texts (class name, vendor, categories) keep whole
// characters when their fields are too small.
TEST(Vst3FactoryTexts, CopiesEndBeforeACharacterThatDoesNotFit) {
    struct Case {
        const char* text;
        unsigned long size;
        const char* want;
    };
    // Sizes count bytes with the terminator. Size 4 leaves 3 bytes, room for one two-byte Cyrillic
    // letter; size 5 leaves 4, room for two. The emoji needs 4 bytes after "ab", so 7 in all, and
    // a three-byte character does not fit in size 3. A null text gives an empty one.
    const Case cases[] = {{"Кларнет", 4, "К"}, {"Кларнет", 5, "Кл"}, {"ab🎹", 6, "ab"},
                          {"ab🎹", 7, "ab🎹"}, {"音色", 3, ""},    {nullptr, 4, ""}};
    for (const Case& c : cases) {
        char out[16];
        // The buffer is larger than any size in the table and starts uninitialized, so the
        // comparison also needs copyText to write the terminator.
        copyText(c.text, out, c.size);
        EXPECT_STREQ(out, c.want) << c.size;
    }
}

} // namespace
} // namespace zra::test
