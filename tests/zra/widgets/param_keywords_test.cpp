/*
 * Checks how parameter names turn into keywords, how the keyword table of a descriptor is laid
 * out, and how the enumeration object reads it. The tests use the instrument's own descriptor and
 * small ones made by named(). paramEnumTableFor and paramIdFromKeyword are handed the descriptor,
 * whereas paramEnumInfo() follows the installed default or the innermost ScopedParamDescriptor.
 * Tests that use the enumeration therefore install a descriptor first, and the fixture clears the
 * default around each test.
 */
#include "zra/core/plugin_descriptor.h"
#include "zra/widgets/param_enum_info.h"
#include "zra/widgets/param_keywords.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zra {
namespace {

// Each test starts with no descriptor installed: the default is process-wide.
class ParamKeywords : public ::testing::Test {
protected:
    void SetUp() override { setDefaultParamDescriptor(nullptr); }
    void TearDown() override { setDefaultParamDescriptor(nullptr); }
};

// A descriptor over a table of names, ids 101, 102, ...
struct NamedDescriptor {
    // Bit i of hiddenMask hides the parameter at index i: 0b010 over three names hides only the
    // second, id 102.
    explicit NamedDescriptor(std::vector<const char*> names, uint32_t hiddenMask = 0) {
        for (size_t i = 0; i < names.size(); ++i) {
            ParamDef def;
            def.id = uint32_t(101 + i);
            def.name = names[i];
            def.flags = (hiddenMask >> i) & 1 ? uint32_t(ParamDef::kHidden) : 0u;
            defs.push_back(def);
        }
        // The pointer is taken after the last push_back, because growth could move the elements.
        // It points into this object's own vector, so a plain copy would still refer to the
        // original's storage.
        descriptor.numParams = uint16_t(defs.size());
        descriptor.params = defs.data();
    }
    std::vector<ParamDef> defs;
    PluginDescriptor descriptor;
};

// Tables are cached by descriptor address for the whole program, as real
// descriptors are static: each test descriptor keeps an address of its own.
NamedDescriptor& named(std::vector<const char*> names, uint32_t hiddenMask = 0) {
    // A deque keeps its elements in place when it grows at the end, so references handed out
    // earlier stay valid. Being static, it also keeps an address from being reused by a later
    // descriptor, which would then find the cached table of the old one.
    static std::deque<NamedDescriptor> all;
    return all.emplace_back(std::move(names), hiddenMask);
}

TEST_F(ParamKeywords, EveryInstrumentParameterHasItsKeywordAndId) {
    const char* const expected[] = {
        "tune-1",          "tune-2",         "tune-3",         "tune",          "lfo-rate",
        "voice-1-level",   "voice-2-level",  "voice-3-level",  "vibrato-depth", "tremolo-depth",
        "unison-16",       "filter-range",   "filter-sharpness", "filter-depth", "filter-attack",
        "filter-decay",    "filter-level",   "reg-1",          "wave-1",        "vibrato-1",
        "voice-1-on",      "reg-2",          "wave-2",         "vibrato-2",     "voice-2-on",
        "reg-3",           "wave-3",         "vibrato-3",      "voice-3-on",    "mod-1x3",
        "lfo-wave",        "key-track-1",    "key-track-2",    "tremolo",       "decay-switch",
        "unison",          "strings",        "amp-attack",     "amp-decay",     "amp-level",
        "volume",          "power",          "oversample",
    };
    const PluginDescriptor& d = pluginDescriptor();
    ASSERT_EQ(d.numParams, std::size(expected));
    const ParamEnumTable& table = paramEnumTableFor(d);
    // Row 0 is "none" with the value -1, so the parameter at index i sits at row i + 1.
    ASSERT_EQ(table.count(), int(std::size(expected)) + 1);
    EXPECT_EQ(table.keywords[0].view(), "none");
    EXPECT_EQ(table.values[0], -1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(table.keywords[i + 1].view(), expected[i]);
        EXPECT_EQ(table.values[i + 1], int64_t(i + 1)) << "the value is the parameter's id";
        EXPECT_EQ(paramIdFromKeyword(d, expected[i]), int64_t(i + 1));
        EXPECT_EQ(paramIndexFromId(d, int64_t(i + 1)), int(i)) << "ids 1..43 sit at indices 0..42";
    }
    EXPECT_EQ(table.visibleCount(), table.count()) << "the instrument hides no parameter";
    // The addresses are compared, not the contents: a rebuilt table with equal rows would fail
    // here.
    EXPECT_EQ(&paramEnumTableFor(d), &table) << "built once, then cached";
}

TEST_F(ParamKeywords, NamesBecomeLowerCaseWordsJoinedByOneHyphen) {
    struct Case {
        std::string name;
        std::string keyword;
    };
    // A run of other characters gives one hyphen, and none at either end. Case changes do not
    // split a word, and each non-ASCII run acts as a separator. The literal with the umlaut is
    // split because a hex escape would swallow the "e" that follows. On length, 200 letters are
    // cut to 124, but 123 letters plus a hyphen and "b" reach 125, the longest result allowed
    // below, and the "c" is dropped.
    const Case cases[] = {
        {"Tune 1", "tune-1"},
        {"Filter  Range!", "filter-range"},
        {"  --Lead In", "lead-in"},
        {"Trail . . .", "trail"},
        {"LfoRate", "lforate"},
        {"Mod 1x3", "mod-1x3"},
        {"Gr\xc3\xbc\xc3\x9f" "e Mix", "gr-e-mix"},
        {"!!!", ""},
        {"", ""},
        {std::string(200, 'a'), std::string(124, 'a')},
        {std::string(123, 'a') + " bc", std::string(123, 'a') + "-b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paramKeyword(c.name), c.keyword) << c.name;
        EXPECT_LE(paramKeyword(c.name).size(), 125u);
    }
}

TEST_F(ParamKeywords, RepeatedKeywordsTakeNumberedSuffixes) {
    const NamedDescriptor& n = named({"None", "Level", "Level", "Level", "!!", "??", "Level 2"});
    const ParamEnumTable& table = paramEnumTableFor(n.descriptor);
    const char* const expected[] = {"none", "none-2", "level", "level-2", "level-3", "", "-2", "level-2-2"};
    ASSERT_EQ(table.count(), int(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(table.keywords[i].view(), expected[i]) << i;
    EXPECT_EQ(paramIdFromKeyword(n.descriptor, "none"), -1) << "none still means no parameter";
    EXPECT_EQ(paramIdFromKeyword(n.descriptor, "none-2"), 101);
    // The third "Level" is at index 3 of the names, hence id 101 + 3 = 104.
    EXPECT_EQ(paramIdFromKeyword(n.descriptor, "level-3"), 104);
}

TEST_F(ParamKeywords, LookupsAreExactAndCaseSensitive) {
    const PluginDescriptor& d = pluginDescriptor();
    EXPECT_EQ(paramIdFromKeyword(d, "TUNE-1"), -1);
    EXPECT_EQ(paramIdFromKeyword(d, "tune-1 "), -1);
    EXPECT_EQ(paramIdFromKeyword(d, "tune"), 4);
    EXPECT_EQ(paramIdFromKeyword(d, ""), -1);
    EXPECT_EQ(paramIndexFromId(d, 0), -1);
    // Ids run from 1 to 43, so 0 and 44 are the nearest values outside on either side. The -1 that
    // stands for "none" has no index either.
    EXPECT_EQ(paramIndexFromId(d, 44), -1);
    EXPECT_EQ(paramIndexFromId(d, -1), -1);
}

TEST_F(ParamKeywords, HiddenParametersAreListedButNotOffered) {
    const NamedDescriptor& n = named({"Shown", "Secret", "Also Shown"}, 0b010);
    ScopedParamDescriptor scope(&n.descriptor);
    const ParamEnumInfo& info = paramEnumInfo();
    EXPECT_EQ(info.count(), 4);
    EXPECT_EQ(info.getVisibleCount(), 3);
    // Index 2 counts the "none" row: 0 is none, 1 is "Shown", 2 is "Secret".
    EXPECT_FALSE(info.getShowInEditor(2));
    // The second argument is the fallback, so 102 proves that the hidden keyword was found.
    EXPECT_EQ(info.getValueFromKeyword("secret", 0), 102) << "still readable from resources";
}

TEST_F(ParamKeywords, EnumerationFollowsTheInstalledDescriptor) {
    // The reference is taken before any descriptor is installed and used through every switch
    // below, so the object has to look up the current table at each call and not keep one.
    const ParamEnumInfo& info = paramEnumInfo();
    ASSERT_EQ(info.count(), 1) << "with none ever installed only \"none\" is offered";
    EXPECT_EQ(info.getKeywordFromIndex(0), "none");
    EXPECT_EQ(info.getValueFromIndex(0), -1);

    // Both descriptors give their first parameter id 101, so the keyword returned for 101 tells
    // which table is in force.
    const NamedDescriptor& a = named({"Alpha", "Beta"});
    const NamedDescriptor& b = named({"Gamma"});
    setDefaultParamDescriptor(&a.descriptor);
    EXPECT_EQ(info.count(), 3);
    {
        ScopedParamDescriptor outer(&b.descriptor);
        EXPECT_EQ(info.getKeywordFromValue(101), "gamma");
        {
            ScopedParamDescriptor inner(&a.descriptor);
            EXPECT_EQ(info.getKeywordFromValue(101), "alpha");
        }
        EXPECT_EQ(info.getKeywordFromValue(101), "gamma") << "scopes nest and restore";
        // 102 is "beta" in the other descriptor; an answer here would mean that the outer table
        // leaks into the scope.
        EXPECT_EQ(info.getKeywordFromValue(102), "") << "unknown ids give an empty keyword";
    }
    EXPECT_EQ(info.getKeywordFromValue(102), "beta") << "outside every scope the default rules";
}

TEST_F(ParamKeywords, EnumerationConvertsBothWays) {
    const PluginDescriptor& d = pluginDescriptor();
    ScopedParamDescriptor scope(&d);
    const ParamEnumInfo& info = paramEnumInfo();
    struct Case {
        const char* keyword;
        long long id;
        int index;
    };
    // Ids and rows agree for real parameters because the instrument's ids start at 1 and row 0 is
    // taken by "none". Only "none" differs, with id -1 at row 0.
    const Case cases[] = {{"none", -1, 0}, {"tune-1", 1, 1}, {"filter-range", 12, 12}, {"oversample", 43, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // 99 is the fallback and no parameter's id, so a failed lookup cannot pass for a hit.
        EXPECT_EQ(info.fromString(c.keyword, 99), c.id);
        EXPECT_EQ(info.getIndexFromKeyword(c.keyword), c.index);
        EXPECT_EQ(info.getIndexFromValue(c.id), c.index);
        EXPECT_EQ(info.getString(c.id, " ").view(), c.keyword);
        qk::ImmutableString out("stale");
        info.toString(c.id, out, " ");
        EXPECT_EQ(out.view(), c.keyword);
    }
    EXPECT_EQ(info.fromString("no-such-thing", 99), 99);
    EXPECT_EQ(info.getIndexFromKeyword("no-such-thing"), -1);
    qk::ImmutableString out("stale");
    // An unknown id must clear the output; leaving "stale" in place would show the text of an
    // earlier value.
    info.toString(1000, out, " ");
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(info.isFlags());
    EXPECT_EQ(info.getUnderlying(), 3);
    EXPECT_NE(info.typeIdentity(), nullptr);
}

} // namespace
} // namespace zra
