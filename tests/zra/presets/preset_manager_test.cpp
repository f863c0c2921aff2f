/*
 * Drives the preset manager through its commands against a folder of preset files and checks what
 * the user would notice: the status text, the scope, the rows and selection, and the files left on
 * disk. A test first picks a scope with choose or selectScope, often rows with selectRows, because
 * copy, rename, tag and bank commands act on the current scope or selection. New files reach the
 * manager in two steps, library.rescan and then manager.reload. Failures are provoked by giving
 * fs->fails a predicate over file operations, which stays in force until it is cleared.
 */
#include "manager_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

TEST_F(PresetManagerTest, NewBankGoesIntoTheSelectedUserBankOrToTheTop) {
    struct Case {
        const char* selected;  // "" all presets, "*" favourites
        const char* made;
    };
    // The cases share one manager and one folder, so their order matters: the top level collects
    // New Bank, New Bank (2) and so on, while Pads numbers its own children from the start. User,
    // Slots and Pads/Slots do not take the new bank inside them; for Pads/Slots it lands beside
    // it, in Pads.
    const Case cases[] = {
        {"", "New Bank"},          {"*", "New Bank (2)"},         {"Factory", "New Bank (3)"},
        {"User", "New Bank (4)"},  {"Pads", "Pads/New Bank"},     {"Pads/Slots", "Pads/New Bank (2)"},
        {"Slots", "New Bank (5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        if (std::string(c.selected).empty())
            manager.selectScope(kScopeAll);
        else
            choose(c.selected);
        // Cleared on each pass because the case before leaves it true, which would hide a newBank
        // that no longer sets it.
        manager.editScopePending = false;
        manager.newBank();
        // A negative index means that no bank has this path. The test stops here because the next
        // check compares the scope with that index.
        ASSERT_GE(bank(c.made), 0) << statusText();
        EXPECT_EQ(manager.scope, bank(c.made));
        EXPECT_EQ(manager.scopePath, c.made);
        EXPECT_TRUE(manager.editScopePending);
        EXPECT_EQ(statusText(), std::string("made ") + c.made + " - type its name, Enter");
        EXPECT_TRUE(std::filesystem::is_directory(folder + "/" + c.made));
    }
}

TEST_F(PresetManagerTest, TheListShowsSlotLabelsForEmptySlotsAndBanksInSearchResults) {
    // Reads the labels through the list source, one child of the root per row, so the checks cover
    // the text that is shown and not just the contents of manager.rows.
    auto texts = [this] {
        std::vector<std::string> out;
        const zr::ItemIndex root = manager.listSource.getRootIndex();
        for (int r = 0; r < manager.listSource.getNumChildren(root); ++r)
            out.push_back(manager.listSource.textOf(manager.listSource.getIndexChild(r, root)));
        return out;
    };
    choose("Slots");
    // An empty slot keeps its row, so four slots with one preset give four rows. The dash follows
    // two spaces, a preset name only one.
    EXPECT_EQ(texts(), (std::vector<std::string>{"A1  -", "A2 Bass", "A3  -", "A4  -"}));
    EXPECT_EQ(statusText(), "Slots: 1 of 4 slots");
    // The text is set before the scope is selected, so the rows checked next reflect both.
    manager.searchField.setText(qk::ImmutableString("dim"));
    manager.selectScope(kScopeAll);
    // A search can gather presets from several banks, so the row adds the bank path. The plain
    // listing of Pads/Soft further down shows only the name.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dim   Pads/Soft"}));
    EXPECT_EQ(statusText(), "1 preset");
    // The scope survives a reload that renumbers the banks, by its path.
    manager.searchField.setText(qk::ImmutableString(""));
    choose("Pads/Soft");
    // Aaa sorts ahead of Pads, so later banks get new indices, and a scope remembered only as a
    // number would now mean another bank.
    put("Aaa/x.orvanepreset", "x");
    library.rescan();
    manager.reload();
    EXPECT_EQ(manager.scope, bank("Pads/Soft"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dim"}));
    // There is one row, so asking for row 1 has to give an invalid index and not one past the end.
    EXPECT_FALSE(manager.listSource.getIndexChild(1, manager.listSource.getRootIndex()).isValid());
}

TEST_F(PresetManagerTest, CopyAndCutPasteIntoTheChosenBankAndACutPastesOnce) {
    choose("Pads");
    selectRows({0});
    // False copies and true cuts. Either way paste works from the clipboard filled here, whatever
    // is selected by then.
    manager.copySelection(false);
    EXPECT_EQ(statusText(), "1 copied: pick a bank (and a slot) and PASTE");
    choose("Pads/Soft");
    manager.paste();
    EXPECT_EQ(statusText(), "1 pasted");
    EXPECT_EQ(manager.scopePath, "Pads/Soft");
    EXPECT_EQ(read("Pads/Soft/Warm.orvanepreset"), "a");
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "a") << "a copy leaves the source";
    manager.paste();
    EXPECT_EQ(manager.clipboard.size(), 1u) << "a copy pastes again";
    EXPECT_EQ(statusText(), "1 pasted");
    EXPECT_EQ(read("Pads/Soft/Warm (2).orvanepreset"), "a") << "a copy beside the first takes a free name";

    // A factory program pasted from the all-presets view lands in the user bank.
    choose("Factory");
    selectRows({0});
    manager.copySelection(true);
    manager.selectScope(kScopeAll);
    manager.paste();
    EXPECT_EQ(statusText(), "1 pasted");
    // The paste moves the scope to the bank it wrote into, here from all presets to User.
    EXPECT_EQ(manager.scopePath, "User");
    EXPECT_TRUE(manager.clipboard.empty()) << "a cut pastes once";
    manager.paste();
    EXPECT_EQ(statusText(), "nothing to paste");

    // Into a bank that is gone on disk: the library's words follow the count.
    choose("Pads/Soft");
    selectRows({0});
    manager.copySelection(false);
    choose("Slots");
    // Taken after the copy, so the comparison at the end covers the paste alone.
    const auto before = disk();
    // Refuses each write and lets the other file operations through, so the paste gets as far as
    // writing the target.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write; };
    manager.paste();
    fs->fails = nullptr;
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix. The rest of the message is left open and printed on failure.
    EXPECT_EQ(statusText().rfind("0 pasted - could not write ", 0), 0u) << statusText();
    EXPECT_EQ(disk(), before);
}

// A preset cut here that another program renamed or deleted before the
// paste, whether this program's watch took that in or not: the paste moves
// it from where it is now, with its tag, or says it is gone.
TEST_F(PresetManagerTest, APasteOfACutPresetGoesFromWhereTheOtherProgramLeftIt) {
    struct Case {
        const char* what;
        bool deleted;
        bool watched;
    };
    const Case cases[] = {{"renamed", false, false}, {"renamed, taken in", false, true},
                          {"deleted", true, false},  {"deleted, taken in", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own names, Cut1 and Renamed1 in the first, so files left by earlier
        // cases cannot collide. The declarators are evaluated in order, so renamed already sees
        // the incremented n.
        const std::string cut = "Cut" + std::to_string(++n), renamed = "Renamed" + std::to_string(n);
        put("Pads/" + cut + ".orvanepreset", "x");
        library.rescan();
        library.index.setTag(preset("Pads", cut), library.index.tagId("Bass", true), true);
        // The tag has to be on disk before the second library is set up, because the two share
        // nothing but the files.
        ASSERT_TRUE(library.writeMeta());
        manager.reload();
        choose("Pads");
        // The row is looked up by name since its position depends on what earlier cases left in
        // Pads. Rows of empty slots have a negative preset, which must be ruled out before it is
        // used as an index.
        selectRows({int(std::find_if(manager.rows.begin(), manager.rows.end(),
                                     [&](const PresetRow& r) {
                                         return r.preset >= 0 && library.index.presets[size_t(r.preset)].name == cut;
                                     }) -
                        manager.rows.begin())});
        manager.copySelection(true);
        // A second library over the same folder plays the other program. What it does reaches the
        // manager's library only through the files.
        PresetLibrary other;
        configureInstrument(other);
        std::string err;
        if (c.deleted)
            ASSERT_EQ(other.remove({presetNamed(other, cut)}), 1);
        else
            ASSERT_TRUE(other.rename(presetNamed(other, cut), renamed, err, nullptr)) << err;
        // When watched, the index knows of the change before the paste. Otherwise the paste starts
        // from an index that still lists the preset under its old name and has to find out for
        // itself.
        if (c.watched) {
            library.takeInDiskChanges();
            manager.reload();
        }
        choose("Pads/Soft");
        manager.paste();
        if (c.deleted) {
            // The message gives the name the preset had when it was cut.
            EXPECT_EQ(statusText(), "0 pasted - " + cut + " is no longer there");
            continue;
        }
        EXPECT_EQ(statusText(), "1 pasted");
        EXPECT_FALSE(exists("Pads/" + renamed + ".orvanepreset"));
        // Set up only after the paste, so it knows just what was written to disk. It shows that
        // the move and the tag were saved and are not merely held in memory.
        PresetLibrary after;
        configureInstrument(after);
        const int moved = preset("Pads/Soft", renamed);
        ASSERT_GE(moved, 0) << "not moved to Pads/Soft under its new name";
        ASSERT_EQ(library.index.presets[size_t(moved)].meta.tags.size(), 1u);
        EXPECT_EQ(library.index.tags[library.index.presets[size_t(moved)].meta.tags[0]], "Bass");
        const int there = presetNamed(after, renamed);
        ASSERT_GE(there, 0);
        EXPECT_EQ(after.index.presets[size_t(there)].key, "Pads/Soft/" + renamed + ".orvanepreset");
        EXPECT_EQ(after.index.presets[size_t(there)].meta.tags.size(), 1u) << read(".library");
    }
}

TEST_F(PresetManagerTest, FavouritesAndTagsMarkEverySelectedPresetFromTheFirstOnesState) {
    manager.toggleFavorite();
    EXPECT_EQ(statusText(), "select presets to mark");
    manager.searchField.setText(qk::ImmutableString("i"));  // a search: rows stay put when marks change
    manager.refilter(false);
    ASSERT_GE(manager.rows.size(), 2u);
    selectRows({0, 1});
    const std::vector<int> picked = manager.selectedPresets();
    ASSERT_EQ(picked.size(), 2u);

    manager.toggleFavorite();
    EXPECT_EQ(statusText(), "2 marked favourite");
    EXPECT_EQ(manager.selectedPresets(), picked) << "the selection survives the refilter";
    for (int n : picked) EXPECT_TRUE(library.isFavorite(n));
    // The mark is in the .library file at once; the test never calls writeMeta for it.
    EXPECT_NE(read(".library").find("favorite=1"), std::string::npos);
    // Both presets carry the mark now, so the same call removes it from both. The first one's
    // state sets the direction for the whole selection.
    manager.toggleFavorite();
    EXPECT_EQ(statusText(), "2 no longer favourite");
    for (int n : picked) EXPECT_FALSE(library.isFavorite(n));

    const int bass = library.index.tagId("Bass", false);
    manager.toggleTag(bass);
    EXPECT_EQ(statusText(), "tagged 2 with Bass");
    manager.toggleTag(bass);
    EXPECT_EQ(statusText(), "untagged 2 with Bass");
    for (int n : picked) EXPECT_TRUE(library.index.presets[size_t(n)].meta.tags.empty());
}

TEST_F(PresetManagerTest, RenamingTheFirstSelectedPresetKeepsItSelectedUnderItsNewIndex) {
    put("Pads/Cold.orvanepreset", "z");
    library.rescan();
    manager.reload();
    choose("Pads");
    selectRows({1});  // Warm, after Cold
    ASSERT_EQ(manager.selectedPresets(), (std::vector<int>{preset("Pads", "Warm")}));
    const auto before = disk();
    struct Case {
        const char* typed;
        const char* status;
    };
    // The first name belongs to the neighbouring file. The second has only spaces and a slash,
    // which leave nothing to use as a name.
    const Case refused[] = {{"Cold", "not renamed: a preset of that name is there already"},
                            {" / ", "not renamed: a preset needs a name"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        manager.nameField.setText(qk::ImmutableString(c.typed));
        manager.renameSelected();
        EXPECT_EQ(statusText(), c.status);
        EXPECT_EQ(std::string(manager.nameField.getText().view()), c.typed) << "the typed text stays";
    }
    EXPECT_EQ(disk(), before);

    // Arctic sorts ahead of Cold, while Warm came after it. The preset therefore changes places,
    // and keeping row 1 selected would pick Cold.
    manager.nameField.setText(qk::ImmutableString("Arctic"));
    manager.renameSelected();
    EXPECT_EQ(statusText(), "renamed");
    EXPECT_EQ(read("Pads/Arctic.orvanepreset"), "a");
    EXPECT_FALSE(exists("Pads/Warm.orvanepreset"));
    EXPECT_EQ(manager.selectedPresets(), (std::vector<int>{preset("Pads", "Arctic")}));
}

TEST_F(PresetManagerTest, FailedBankCommandsReportTheLibrarysWordsAndLeaveTheFilesAlone) {
    const auto before = disk();
    choose("Pads");
    // Only the making of folders fails, the step that both a new bank and a duplicate depend on.
    fs->fails = [](Op op, std::string_view) { return op == Op::MakeDir; };
    manager.newBank();
    EXPECT_EQ(statusText().rfind("no bank made: could not make ", 0), 0u) << statusText();
    EXPECT_EQ(manager.scope, bank("Pads")) << "a failed new bank keeps the scope";
    manager.duplicateBank();
    EXPECT_EQ(statusText().rfind("not duplicated: ", 0), 0u) << statusText();
    EXPECT_EQ(manager.scope, bank("Pads"));
    // Cleared so that the refusals below come from the rules for User and Factory and not from a
    // failing file operation.
    fs->fails = nullptr;
    EXPECT_EQ(disk(), before);

    choose("User");
    manager.deleteBank();
    EXPECT_EQ(statusText(), "this bank cannot be deleted");
    EXPECT_EQ(manager.scope, kScopeAll) << "even a refused delete falls back to all presets";
    choose("Factory");
    manager.deleteBank();
    EXPECT_EQ(statusText(), "the factory banks are read-only");
    EXPECT_EQ(disk(), before);
}

TEST_F(PresetManagerTest, DuplicateCopiesThePresetsAndDeleteTakesTheSubBanksWithIt) {
    choose("Pads");
    manager.duplicateBank();
    EXPECT_EQ(statusText(), "copied to Pads copy");
    EXPECT_EQ(manager.scope, bank("Pads copy"));
    EXPECT_EQ(namesIn("Pads copy"), namesIn("Pads"));
    EXPECT_EQ(read("Pads copy/Warm.orvanepreset"), "a");

    choose("Factory");
    manager.duplicateBank();
    EXPECT_EQ(statusText().rfind("copied to Factory ", 0), 0u) << statusText();
    // A negative parent marks a top-level bank.
    EXPECT_LT(library.index.banks[size_t(manager.scope)].parent, 0) << "a copy of a factory bank goes to the top";

    choose("Pads");
    manager.deleteBank();
    EXPECT_EQ(statusText(), "deleted Pads");
    EXPECT_EQ(manager.scope, kScopeAll);
    EXPECT_EQ(manager.scopePath, "");
    EXPECT_FALSE(exists("Pads"));
    // The sub-bank has to leave the index along with its parent; a negative result means that the
    // path is unknown.
    EXPECT_LT(bank("Pads/Soft"), 0);
    EXPECT_EQ(read("Pads copy/Warm.orvanepreset"), "a");
}

TEST_F(PresetManagerTest, ExportAddsTheBankExtensionOnlyWhenMissingAndImportSelectsTheNewBank) {
    put("Pads/Warm.orvanepreset", presetBytes(1));  // an import takes only what loads
    const std::string out = root + "/out";
    std::filesystem::create_directories(out);
    struct Case {
        const char* typed;
        const char* written;
    };
    // The extension is recognised whatever its case, so /PADS.ORVANEBANK stays as typed. Another
    // extension counts as part of the name: /pads.txt becomes /pads.txt.orvanebank.
    const Case cases[] = {{"/pads", "/pads.orvanebank"}, {"/PADS.ORVANEBANK", "/PADS.ORVANEBANK"},
                          {"/pads.txt", "/pads.txt.orvanebank"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        manager.exportTo("Pads", out + c.typed);
        EXPECT_EQ(statusText(), "written " + out + c.written);
        EXPECT_TRUE(std::filesystem::exists(out + c.written));
    }

    const auto before = disk();
    manager.importFrom(out + "/PADS.ORVANEBANK");
    ASSERT_GE(manager.scope, 0) << statusText();
    // The test does not assume what the imported bank is called; it reads the path from the scope
    // that the import selected.
    const std::string made = library.index.banks[size_t(manager.scope)].path;
    EXPECT_EQ(statusText(), "imported into " + made);
    EXPECT_EQ(namesIn(made), namesIn("Pads"));
    EXPECT_NE(disk(), before);
}

TEST_F(PresetManagerTest, FailedImportAndExportSayWhyAndChangeNothing) {
    const std::string out = root + "/out";
    std::filesystem::create_directories(out);
    std::ofstream(out + "/junk.orvanebank") << "not a bank";
    std::ofstream(out + "/junk.zip") << "PK";
    const auto before = disk();
    struct Case {
        const char* file;
        const char* status;
    };
    // The two files fail at different points: the first is taken for a bank file but its contents
    // are not one, the second matches no format at all.
    const Case cases[] = {{"/junk.orvanebank", "not imported: not a bank file"},
                          {"/junk.zip", "not imported: no format reads this file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        manager.importFrom(out + c.file);
        EXPECT_EQ(statusText(), c.status);
    }
    EXPECT_EQ(disk(), before);

    // Exports go through the same file layer as the presets, so this reaches a target in the out
    // folder too. The message names the path with its extension already added.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write; };
    manager.exportTo("Pads", out + "/pads");
    fs->fails = nullptr;
    EXPECT_EQ(statusText(), "not written: could not write " + out + "/pads.orvanebank: No space left on device");
    EXPECT_FALSE(std::filesystem::exists(out + "/pads.orvanebank"));

    // No bank selected: nothing happens, not even a message.
    manager.selectScope(kScopeFavourites);
    // Emptied first, so that a message from exportBank could not be mistaken for an older one.
    manager.status("");
    manager.exportBank();
    EXPECT_EQ(statusText(), "");
}

TEST_F(PresetManagerTest, TheLoadedPresetIsRevealedAndARowLoadsItsPreset) {
    std::vector<int> loads;
    manager.onLoad = [&loads](int n) { loads.push_back(n); };
    ASSERT_GE(manager.rows.size(), 2u);
    // Row 1 and not row 0, so a reveal that simply took the first row would not pass.
    const int wanted = manager.rows[1].preset;
    manager.loadedPreset = [wanted] { return wanted; };
    manager.revealLoaded();
    EXPECT_EQ(manager.selectedPresets(), std::vector<int>{wanted});
    // Loading goes from the row to its preset index and out through onLoad, which must be called
    // exactly once.
    manager.load(manager.listSource.getIndexChild(1, manager.listSource.getRootIndex()));
    EXPECT_EQ(loads, std::vector<int>{wanted});
    manager.loadedPreset = [] { return -1; };
    manager.revealLoaded();
    EXPECT_EQ(manager.selectedPresets(), std::vector<int>{wanted}) << "nothing loaded leaves the selection";
}

} // namespace
} // namespace zra::test
