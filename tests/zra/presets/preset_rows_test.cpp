/*
 * Checks how buildPresetRows turns the library index and a PresetFilter into rows, a search flag
 * and a summary, and how a scope is converted to a path and back. The fixture writes the files
 * first, then configures the library, and only then sets tags and favourites, because those are
 * addressed by preset indices that exist once the files are taken in. Rows are compared as whole
 * lists, so their order and the empty slots count as well.
 */
#include "library_fixture.h"

#include "zra/presets/preset_rows.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

class PresetRowsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        put("Pads/Warm Pad.orvanepreset", "a");
        put("Pads/Soft/Dim Pad.orvanepreset", "b");
        put("Pads/Soft/Dark Bass.orvanepreset", "c");
        // In Slots the leading digit is the slot. With slots 0 to 3, "3 Bass" fills the last one,
        // "7 Far" lies beyond them and Loose has no digit, so those two get slot -1 and are listed
        // after the slots.
        put("Slots/0 Lead.orvanepreset", "d");
        put("Slots/3 Bass.orvanepreset", "e");
        put("Slots/7 Far.orvanepreset", "f");
        put("Slots/Loose.orvanepreset", "g");
        // A file directly in the root folder belongs to the User bank, which is why the lookup
        // below maps an empty path to User.
        put("Lone Bass.orvanepreset", "h");
        // Has to be set before configureInstrument, so that the slots are known when the files are
        // taken in. It hands out the address of the fixture's own layout, not a copy; the other
        // banks get null and have no slots.
        library.layoutFor = [this](const BankRec& b) { return b.path == "Slots" ? &layout : nullptr; };
        configureInstrument(library);
        const int bassTag = library.index.tagId("Bass", false);
        library.index.setTag(preset("Pads/Soft", "Dark Bass"), bassTag, true);
        library.index.setTag(preset("", "Lone Bass"), bassTag, true);
        library.index.setField(preset("Pads/Soft", "Dim Pad"), "favorite", "1");
        library.index.setField(preset("Pads", "Warm Pad"), "favorite", "1");
    }
    // Row presets by name ("-" for an empty slot) with their slots.
    std::vector<std::string> shown(const PresetRows& out) const {
        std::vector<std::string> names;
        for (const PresetRow& r : out.rows)
            names.push_back((r.preset < 0 ? std::string("-") : library.index.presets[size_t(r.preset)].name) + "@" +
                            std::to_string(r.slot));
        return names;
    }
    // Hides the base class method of the same name, so calls within this fixture and its tests
    // come here first.
    int preset(const std::string& bankPath, const std::string& name) const {
        if (!bankPath.empty()) return LibraryTest::preset(bankPath, name);
        return LibraryTest::preset("User", name);
    }
    BankLayout layout = digitLayout(4);
};

TEST_F(PresetRowsTest, SearchTagsFavouritesAndScopeGiveTheRowsAndTheSummary) {
    struct Case {
        const char* what;
        const char* search;
        bool bassChip;
        bool star;
        const char* scope;  // a bank path, "" for all, "*" for favourites
        bool search_mode;
        std::vector<std::string> rows;
        const char* summary;
    };
    // Non-blank text, a tag chip, the star or the favourites scope turns search mode on; spaces
    // alone do not. A listing holds only the bank's own presets, while a search also covers its
    // sub-banks: Pads lists Warm Pad, but with the Bass chip it finds Dark Bass in Pads/Soft.
    const Case cases[] = {
        {"bank listing", "", false, false, "Pads/Soft", false, {"Dark Bass@-1", "Dim Pad@-1"}, "Pads/Soft: 2 presets"},
        {"spaces only still list", "   ", false, false, "Pads", false, {"Warm Pad@-1"}, "Pads: 1 preset"},
        {"search reaches sub-banks", "da", false, false, "Pads", true, {"Dark Bass@-1"}, "1 preset"},
        {"search stays in the scope", "da", false, false, "Slots", true, {}, "0 presets"},
        {"a chip searches the bank", "", true, false, "Pads", true, {"Dark Bass@-1"}, "1 preset"},
        {"the star searches the bank", "", false, true, "Pads/Soft", true, {"Dim Pad@-1"}, "1 preset"},
        {"favourites scope", "", false, false, "*", true, {"Warm Pad@-1", "Dim Pad@-1"}, "2 presets"},
        {"favourites and text", "dim", false, false, "*", true, {"Dim Pad@-1"}, "1 preset"},
        {"all presets with a chip", "", true, false, "", true, {"Dark Bass@-1", "Lone Bass@-1"}, "2 presets"},
        {"chip and text", "lone", true, false, "", true, {"Lone Bass@-1"}, "1 preset"},
        {"nothing found", "zzz", false, false, "", true, {}, "0 presets"},
        {"slotted bank", "", false, false, "Slots", false,
         {"Lead@0", "-@1", "-@2", "Bass@3", "Far@-1", "Loose@-1"}, "Slots: 4 of 4 slots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetFilter f;
        f.search = c.search;
        if (c.bassChip) f.tags = {library.index.tagId("Bass", false)};
        f.favouritesOnly = c.star;
        f.favoriteKey = library.config.favoriteKey;
        // Favourites are no bank, so "*" is translated by hand. An empty path needs no special
        // case, since scopeOfPath gives kScopeAll for it.
        f.scope = std::string(c.scope) == "*" ? kScopeFavourites : scopeOfPath(library.index, c.scope);
        const PresetRows out = buildPresetRows(library.index, f);
        EXPECT_EQ(out.searchMode, c.search_mode);
        EXPECT_EQ(shown(out), c.rows);
        EXPECT_EQ(out.summary, c.summary);
        if (!out.searchMode) {
            // In a listing even the rows of empty slots must carry the bank. Search rows are left
            // out because they may come from sub-banks.
            for (const PresetRow& r : out.rows) EXPECT_EQ(r.bank, f.scope);
        }
    }
}

TEST_F(PresetRowsTest, AReadOnlyBankSaysSoAndItsSummaryCountsItsPrograms) {
    PresetFilter f;
    f.scope = bank("Factory");
    const PresetRows out = buildPresetRows(library.index, f);
    // The number of factory programs is read from the index, so the test holds for whatever number
    // there is, including the singular wording for one.
    const size_t programs = library.index.banks[size_t(f.scope)].presets.size();
    EXPECT_EQ(out.rows.size(), programs);
    EXPECT_EQ(out.summary, "Factory: " + std::to_string(programs) + (programs == 1 ? " preset" : " presets") +
                               ", read-only");
}

TEST_F(PresetRowsTest, TheScopeIsKeptByPathWhenARescanRenumbersTheBanks) {
    const std::string soft = pathOfScope(library.index, bank("Pads/Soft"));
    EXPECT_EQ(soft, "Pads/Soft");
    const int before = bank("Pads/Soft");
    put("Aaa/First.orvanepreset", "x");  // sorts ahead of every other bank
    library.rescan();
    // Unless the index really changed, the next check would pass even for a scope kept by number.
    ASSERT_NE(bank("Pads/Soft"), before);
    EXPECT_EQ(scopeOfPath(library.index, soft), bank("Pads/Soft"));

    struct Case {
        int scope;
        std::string path;
    };
    // -7 and 9999 stand for no bank and no special scope. They must give an empty path and not be
    // used to index the banks.
    const Case cases[] = {{kScopeAll, ""}, {kScopeFavourites, std::string(kFavouritesPath)}, {-7, ""}, {9999, ""}};
    for (const Case& c : cases) EXPECT_EQ(pathOfScope(library.index, c.scope), c.path);
    EXPECT_EQ(scopeOfPath(library.index, kFavouritesPath), kScopeFavourites);
    // A remembered path whose bank has gone falls back to all presets.
    EXPECT_EQ(scopeOfPath(library.index, "Gone/Bank"), kScopeAll);
    EXPECT_EQ(scopeOfPath(library.index, ""), kScopeAll);
}

} // namespace
} // namespace zra::test
