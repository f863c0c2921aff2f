/*
 * Checks searching and filtering in PresetIndex, along with tag and field edits, the tree order of
 * banks and preset titles. The fixture writes the files, configures the library and then edits
 * tags and fields by preset index. Those edits also update the lower-case search text kept in each
 * preset's hay, so a query sees them without another scan. The title test builds its index by hand
 * and needs no files.
 */
#include "library_fixture.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

// Banks Pads (with Pads/Soft) and Leads, presets with tags and fields.
class QueryTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (const char* rel : {"Pads/Warm Pad.orvanepreset", "Pads/Keypads.orvanepreset", "Pads/Soft/Air 2.orvanepreset",
                                "Leads/Saw.orvanepreset", "Leads/\xC3\xA9t\xC3\xA9.orvanepreset"})
            put(rel, "x");
        configureInstrument(library);
        PresetIndex& x = library.index;
        x.setTag(n("Pads", "Warm Pad"), x.tagId("Lead", false), true);
        x.setTag(n("Pads", "Warm Pad"), x.tagId("Pad", false), true);
        x.setTag(n("Leads", "Saw"), x.tagId("Lead", false), true);
        x.setField(n("Pads", "Warm Pad"), "author", "Ann");
        x.setField(n("Pads", "Warm Pad"), "rating", "5");
        x.setField(n("Pads/Soft", "Air 2"), "comment", "soft\nBreathy");
        x.setField(n("Pads", "Warm Pad"), "favorite", "1");
        // A stored "0" does not count as a mark, whereas the "no" on Saw does, so the favourites
        // query finds Saw and Warm Pad but not Keypads.
        x.setField(n("Pads", "Keypads"), "favorite", "0");
        x.setField(n("Leads", "Saw"), "favorite", "no");
    }
    int n(const char* bankPath, const char* name) const { return preset(bankPath, name); }
    std::vector<std::string> run(const PresetIndex::Query& q) const {
        std::vector<int> out;
        library.index.filter(q, out);
        std::vector<std::string> names;
        for (int i : out)
            if (library.index.presets[i].isFile()) names.push_back(library.index.presets[i].name);
        // Presets that are not files are dropped, so the expected lists need not name them.
        return names;
    }
};

TEST_F(QueryTest, SearchTextHoldsTitleBankTagsAndSearchableFields) {
    // The parts are folded to lower case and joined by newlines: title, bank path, tags, then
    // fields. The author is among them, but the rating of 5 and the favourite mark are not.
    EXPECT_EQ(library.index.presets[n("Pads", "Warm Pad")].hay, "warm pad\npads\nlead\npad\nann");
    EXPECT_EQ(library.index.presets[n("Pads/Soft", "Air 2")].hay, "air 2\npads/soft\nsoft\nbreathy");
    library.index.setTag(n("Leads", "Saw"), 400, true);  // no such tag name: kept, not searchable
    EXPECT_EQ(library.index.presets[n("Leads", "Saw")].hay, "saw\nleads\nlead");
    EXPECT_EQ(library.index.presets[n("Leads", "Saw")].meta.tags.back(), 400);
}

TEST_F(QueryTest, FilterByWordsTagsFieldAndBank) {
    const int lead = library.index.tagId("Lead", false);
    const int pad = library.index.tagId("Pad", false);
    const int fx = library.index.tagId("FX", false);
    struct Case {
        const char* what;
        PresetIndex::Query q;
        std::vector<std::string> names;
    };
    // Leads comes before Pads, and Pads before its sub-bank. Within Leads the accented name
    // precedes Saw although its first byte is larger, so names are not in plain byte order.
    const std::vector<std::string> all = {"\xC3\xA9t\xC3\xA9", "Saw", "Keypads", "Warm Pad", "Air 2"};
    // Text is split at spaces, and each word must occur somewhere in hay, in any order. "pads
    // breathy" finds Air 2 through its bank path and its comment. A tab does not split, so
    // "warm\tpad" is one word and misses "warm pad". With several tags a preset must carry them
    // all: Lead alone gives Saw and Warm Pad, Lead with Pad only Warm Pad.
    const Case cases[] = {
        {"empty", {}, all},
        {"spaces only", {"   ", {}, -1, ""}, all},
        {"case folded", {"PAD", {}, -1, ""}, {"Keypads", "Warm Pad", "Air 2"}},
        {"words in any order", {" 2  air ", {}, -1, ""}, {"Air 2"}},
        {"words match anywhere", {"pads breathy", {}, -1, ""}, {"Air 2"}},
        {"non-ASCII folded", {"\xC3\x89T\xC3\x89", {}, -1, ""}, {"\xC3\xA9t\xC3\xA9"}},
        {"non-ASCII as typed", {"\xC3\xA9t", {}, -1, ""}, {"\xC3\xA9t\xC3\xA9"}},
        {"one tag", {"", {lead}, -1, ""}, {"Saw", "Warm Pad"}},
        {"two tags", {"", {lead, pad}, -1, ""}, {"Warm Pad"}},
        {"unused tag", {"", {fx}, -1, ""}, {}},
        {"favourites", {"", {}, -1, "favorite"}, {"Saw", "Warm Pad"}},
        {"bank subtree", {"", {}, 0, ""}, {}},
        {"rating is not searchable", {"5", {}, -1, ""}, {}},
        {"tab belongs to a word", {"warm\tpad", {}, -1, ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.q), c.names);
    }
    PresetIndex::Query sub;
    // Air 2 sits in Pads/Soft, so its presence in the result shows that a bank filter takes in the
    // sub-banks.
    sub.bank = bank("Pads");
    EXPECT_EQ(run(sub), (std::vector<std::string>{"Keypads", "Warm Pad", "Air 2"}));
}

TEST_F(QueryTest, FavouriteMarkAndFieldEdits) {
    struct Case {
        const char* value;
        bool favourite;
    };
    // The value is compared as text, not as a number: "00" is a mark, and only "0" and the empty
    // string are not. The empty value comes last because the check after the loop relies on it
    // having removed the field.
    const Case cases[] = {{"1", true}, {"00", true}, {"no", true}, {"0", false}, {"", false}};
    const int saw = n("Leads", "Saw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        library.index.setField(saw, "favorite", c.value);
        EXPECT_EQ(library.isFavorite(saw), c.favourite);
    }
    EXPECT_EQ(library.index.presets[saw].meta.fields.count("favorite"), 0u);
    library.index.setField(saw, "favorite", "");  // absent: nothing changes
    EXPECT_EQ(library.index.presets[saw].meta.fields.count("favorite"), 0u);
    const int lead = library.index.tagId("Lead", false);
    library.index.setTag(saw, lead, true);  // carried already: still one copy
    EXPECT_EQ(library.index.presets[saw].meta.tags, std::vector<uint16_t>{uint16_t(lead)});
    // Taking away a tag that the preset does not carry leaves the others as they are.
    library.index.setTag(saw, library.index.tagId("Pad", false), false);
    EXPECT_EQ(library.index.presets[saw].meta.tags, std::vector<uint16_t>{uint16_t(lead)});
}

TEST_F(QueryTest, TreeOrderWalksEachTopBankBeforeTheNext) {
    std::vector<int> out;
    // -1 walks the whole tree, with each bank followed directly by its sub-banks.
    library.index.treeOrder(-1, out);
    std::vector<std::string> paths;
    for (int b : out)
        paths.push_back(library.index.banks[b].path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Factory", "Leads", "Pads", "Pads/Soft", "User"}));
    // The vector still holds the five banks from before; a single entry afterwards shows that
    // treeOrder replaces its contents and does not append.
    library.index.treeOrder(bank("Pads/Soft"), out);
    EXPECT_EQ(out, std::vector<int>{bank("Pads/Soft")});
}

TEST(PresetIndexTitle, SlotLabelGoesBeforeTheName) {
    BankLayout layout;
    layout.slots = 4;
    // Slots count from 0 and labels from 1, so slot 2 reads A3.
    layout.slotLabel = [](int32_t slot) { return "A" + std::to_string(slot + 1); };
    PresetIndex index;
    const int b = index.bankAt("Slots");
    // The bank holds only a pointer, so the layout has to outlive the index; here it is declared
    // first.
    index.banks[b].layout = &layout;
    PresetRec named;
    named.bank = b;
    named.slot = 2;
    named.name = "Bass";
    PresetRec unnamed = named;
    unnamed.name.clear();
    // Copied from the named record, so it differs only in having no slot, and its title has to
    // drop the label.
    PresetRec free = named;
    free.slot = -1;
    index.presets = {named, unnamed, free};
    EXPECT_EQ(index.title(0), "A3 Bass");
    // Without a name the label stands alone, with no trailing space.
    EXPECT_EQ(index.title(1), "A3");
    EXPECT_EQ(index.title(2), "Bass");
}

} // namespace
} // namespace zra::test
