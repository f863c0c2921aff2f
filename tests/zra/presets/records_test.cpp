/*
 * Checks the building blocks of the preset library on objects made inside each test: tag ids, the
 * bank tree, natural name order, file-safe names, configuration checks, relative keys and slot
 * claims. Most tests walk a table of inputs and expected results, and a scoped trace tells which
 * row failed. Tags and banks are identified by their position in the index's vectors, so those
 * tests depend on the order in which entries are added. Two views of name order, direct comparison
 * and sort key, are also held against each other on generated names.
 */
#include "library_fixture.h"
#include "zra/presets/file_safe_name.h"
#include "zra/presets/natural_less.h"
#include "zra/presets/preset_index.h"
#include "zra/presets/preset_library.h"

#include <gtest/gtest.h>
#include <random>

namespace zra::test {
namespace {

TEST(PresetIndexTags, LookupFoldsCaseAndNormalFormAndCleansNames) {
    PresetIndex index;
    // Takes id 0, which the rows below rely on. They share this one index and run in order, so
    // moving a row that adds a tag shifts the ids after it.
    ASSERT_EQ(index.tagId("Bass", true), 0);
    struct Case {
        const char* name;
        bool add;
        int id;
    };
    // A name with nothing left after cleaning gives -1 even when adding is allowed, the same
    // answer as for a tag that is not found.
    const Case cases[] = {
        {"  Bass ", false, 0}, {"BASS", false, 0}, {"bass", false, 0},
        {"[Pad],s", true, 1},  // brackets and commas go: stored as "Pads"
        {"pads", false, 1},    {" , ", true, -1}, {"", true, -1},
        {"Lead", false, -1},   // not there and not added
        {"\xC3\x89""cho", true, 2}, {"\xC3\xA9""cho", true, 2},  // capitals beyond ASCII fold too
        {"E\xCC\x81""CHO", false, 2},                              // and so do decomposed letters
        {"\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91", true, 3}, {"\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", false, 3},  // ΑΛΦΑ, αλφα
        {"echo", false, -1},                                         // an accent is a letter of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index.tagId(c.name, c.add), c.id);
    }
    // The first cleaned spelling is the one kept: the lower-case form of the third tag was also
    // passed with add set, but it found id 2 and stored nothing.
    EXPECT_EQ(index.tags, (std::vector<std::string>{"Bass", "Pads", "\xC3\x89""cho", "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91"}));
}

TEST(PresetIndexTags, CleanTagStripsOnlySpaces) {
    // Line breaks and brackets go wherever they stand, while only the spaces at the ends are
    // trimmed. A leading tab therefore survives in the next case.
    EXPECT_EQ(PresetIndex::cleanTag(" a\r\nb[c] "), "abc");
    EXPECT_EQ(PresetIndex::cleanTag("\tx "), "\tx");
    EXPECT_EQ(PresetIndex::cleanTag("   "), "");
}

TEST(PresetIndexBanks, BankAtMakesMissingParentsOnce) {
    PresetIndex index;
    index.banks.push_back({"Factory", "Factory", "", -1, {}, {}, nullptr, true, true});
    // The missing "Sub" is appended at 1 before "Deep" at 2, so a parent's index is below its
    // child's. The second call finds the same path and adds nothing.
    EXPECT_EQ(index.bankAt("Factory/Sub/Deep"), 2);
    EXPECT_EQ(index.bankAt("Factory/Sub/Deep"), 2);
    ASSERT_EQ(index.banks.size(), 3u);
    EXPECT_EQ(index.banks[1].name, "Sub");
    EXPECT_EQ(index.banks[1].parent, 0);
    EXPECT_EQ(index.banks[2].parent, 1);
    EXPECT_EQ(index.banks[0].children, std::vector<int32_t>{1});
    EXPECT_EQ(index.banks[1].children, std::vector<int32_t>{2});
    // Both flags come down from "Factory" through the new "Sub"; the new top-level bank below has
    // neither.
    EXPECT_TRUE(index.banks[2].factory && index.banks[2].programs);
    EXPECT_EQ(index.bankAt("Pads"), 3);
    EXPECT_FALSE(index.banks[3].factory || index.banks[3].programs);
}

TEST(NaturalOrder, NamesCompareByLettersAndNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digit runs compare by value, so 2 comes before 10. At equal value the run with more leading
    // zeros comes first: "007", "07", "7". Names differing only in case are equal, false both ways
    // round, whereas an accent does decide between otherwise equal names: "ete" before its
    // accented form.
    const Case cases[] = {
        {"Pad 2", "Pad 10", true},   {"Pad 10", "Pad 2", false}, {"bass", "Bass", false},
        {"Bass", "bass", false},     {"Lead", "lead 1", true},    {"007", "07", true},
        {"07", "7", true},           {"7", "07", false},          {"a0", "a00", false},
        {"\xC3\xA9t\xC3\xA9", "f", true},  // été stands among the e's
        {"\xC3\xA9t\xC3\xA9", "a", false}, {"ete", "\xC3\xA9t\xC3\xA9", true},
        {"ince Pad", "\xC4\xB0nce Pad", true}, {"\xC4\xB0nce Pad", "j", true},  // İnce beside ince
        {"x", "", false},            {"", "x", true},             {"", "", false},
        {"Pad 9z", "Pad 10a", true}, {"a1b2", "a1b10", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(naturalLess(c.a, c.b), c.less);
    }
}

// Names made of the bytes that decide the order (digits with and without
// padding, letters of both cases, signs on either side of the digits and
// UTF-8 bytes): their keys compare as naturalLess compares the names.
TEST(NaturalOrder, KeysCompareAsTheNamesDo) {
    // Zero is listed twice to make padded numbers more frequent. The two UTF-8 bytes are drawn
    // independently, so malformed sequences are compared too.
    const char alphabet[] = {'0', '0', '1', '2', '9', 'a', 'A', 'z', ' ', '-', ':', '~', '\xC3', '\xA9', '/'};
    std::mt19937 random(4242);
    auto name = [&] {
        std::string out(std::uniform_int_distribution<size_t>(0, 7)(random), ' ');
        // The array has no terminating zero, so its size is exactly the number of choices and the
        // last valid index is one less.
        for (char& c : out) c = alphabet[std::uniform_int_distribution<size_t>(0, sizeof alphabet - 1)(random)];
        return out;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string a = name(), b = name();
        ASSERT_EQ(naturalKey(a) < naturalKey(b), naturalLess(a, b)) << "\"" << a << "\" < \"" << b << "\"";
    }
}

TEST(FileSafeName, UnsafeCharactersBecomeSpacesAndLeadingDotsGo) {
    struct Case {
        const char* name;
        const char* safe;
    };
    // Each unsafe character becomes one space, and runs are not merged inside a name. Leading dots
    // and spaces are then removed in any mixture: "../../etc" turns into ".. .. etc" and ends as
    // "etc". The result can be empty, so a caller must be ready for that.
    const Case cases[] = {
        {"a/b\\c:d*e?f\"g<h>i|j\tk\nl\rm", "a b c d e f g h i j k l m"},
        {"  Warm Pad  ", "Warm Pad"},
        {"...", ""},
        {". x", "x"},  // the space uncovered by the dot goes too
        {"../x", "x"},
        {"../../etc", "etc"},
        {" . .hidden", "hidden"},
        {"a. .b", "a. .b"},
        {"///", ""},
        {"Pad\xC3\xA9", "Pad\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSafeName(c.name), c.safe);
    }
}

TEST(PresetLibraryConfig, KeysTheMetadataFileCannotCarryAreRefused) {
    struct Case {
        const char* key;
        bool accepted;
    };
    // An opening bracket at the start is refused, but a closing one at the end passes; likewise a
    // line feed is refused and a carriage return is not.
    const Case cases[] = {{"author", true}, {"a=b", false}, {"[x", false}, {"x]", true},
                          {"two\nlines", false}, {"cr\r", true}, {"tags", false}, {"#note", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new library for each row, so that a field accepted earlier cannot be counted for a
        // later key.
        PresetLibrary lib;
        PresetLibrary::Config config;
        config.fields = {{c.key, "Label", MetaKind::Text, true}};
        std::string err;
        EXPECT_EQ(lib.configure(config, err), c.accepted);
        EXPECT_EQ(err.empty(), c.accepted);
        EXPECT_EQ(lib.config.fields.size(), c.accepted ? 1u : 0u);  // a refused one changes nothing
    }
    PresetLibrary lib;
    PresetLibrary::Config config;
    // The favourite key has to pass the same kind of check as field keys, and a refusal leaves the
    // default in place.
    config.favoriteKey = "fav=1";
    std::string err;
    EXPECT_FALSE(lib.configure(config, err));
    EXPECT_EQ(lib.config.favoriteKey, "favorite");
}

TEST(PresetLibraryPaths, RelKeyStripsOnlyThePresetFolder) {
    PresetLibrary lib;
    lib.config.folder = "/p/presets";
    EXPECT_EQ(lib.relKey("/p/presets/Pads/Warm.orvanepreset"), "Pads/Warm.orvanepreset");
    EXPECT_EQ(lib.relKey("/p/presets"), "/p/presets");
    // The folder must be followed by a slash to count as a prefix; sharing its first characters is
    // not enough.
    EXPECT_EQ(lib.relKey("/p/presetsX/a"), "/p/presetsX/a");
    EXPECT_EQ(lib.relKey("/elsewhere/a"), "/elsewhere/a");
    PresetLibrary none;
    EXPECT_EQ(none.presetDir(), "");
}

TEST(PresetLibraryPaths, FirstFileToClaimASlotKeepsIt) {
    BankLayout layout;
    layout.slots = 8;
    // Reads the slot from the first character and drops two: "3 Bass" gives slot 3 and the name
    // "Bass". The stem needs at least two characters, since substr throws past the end.
    layout.parseName = [](const std::string& stem, std::string& name) {
        name = stem.substr(2);
        return stem[0] - '0';
    };
    PresetLibrary lib;
    const int b = lib.index.bankAt("Slots");
    // The bank only points at the layout, which is declared before the library and so outlives it.
    lib.index.banks[b].layout = &layout;
    std::string name;
    EXPECT_EQ(lib.slotOf(b, "3 Bass", name), 3);
    EXPECT_EQ(name, "Bass");
    PresetRec rec;
    rec.bank = b;
    rec.slot = 3;
    lib.index.presets.push_back(rec);
    // A claim takes both steps: the record holds bank and slot, and the bank lists the record by
    // its index, 0 as the first preset.
    lib.index.banks[b].presets.push_back(0);
    EXPECT_EQ(lib.slotOf(b, "3 Lead", name), -1);
    // A file that loses the slot keeps its whole stem as its name, number included.
    EXPECT_EQ(name, "3 Lead");
    EXPECT_EQ(lib.slotOf(b, "9 Far", name), 9);  // not compared with the slot count
}

} // namespace
} // namespace zra::test
