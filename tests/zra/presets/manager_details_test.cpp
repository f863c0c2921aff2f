/*
 * Exercises the details pane of the preset manager: caption, name field, tag toggles and metadata
 * field editors. The tests prepare the library index or a selection, call the panel's methods in
 * place of clicks, then compare the widgets with the index, the status line and, in some tests,
 * the metadata file. Values set straight in library.index show up in the pane through
 * updateDetails(), so that call comes before the widgets are read. Widgets are found by position:
 * tag toggles by tag id, field editors by the order of the configured fields.
 */
#include "manager_fixture.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

class ManagerDetailsTest : public PresetManagerTest {
protected:
    std::string captionText() const { return std::string(manager.caption.getText().view()); }
    std::string nameText() const { return std::string(manager.nameField.getText().view()); }
    // Field editor i as a button (the rating) or a text field.
    zr::ZRButton* buttonOf(size_t i) const { return zr::typedCast<zr::ZRButton>(manager.fieldEdits.at(i)); }
    // The first test asserts that these casts are not null for the three positions below. Later
    // tests use the results for those positions unchecked, so a change of field kinds should fail
    // there first.
    PmField* textOf(size_t i) const { return zr::typedCast<PmField>(manager.fieldEdits.at(i)); }
    static bool disabled(const zr::ZRWidget* w) { return w->hasState(zr::WidgetState::Disabled); }
    // A missing key reads as an empty string, just like a key stored with an empty value. Tests
    // that must know the key is gone count it in the map instead.
    std::string fieldOf(int preset, const char* key) const {
        const auto& f = library.index.presets[size_t(preset)].meta.fields;
        const auto it = f.find(key);
        return it == f.end() ? std::string() : it->second;
    }
    // Positions in both fieldEdits and fieldLabels. They must match the order of the fields in the
    // library's configuration; a field appended to it gets position 3.
    static constexpr size_t kAuthor = 0, kComment = 1, kRating = 2;
};

TEST_F(ManagerDetailsTest, TheEditorsFollowTheLibrarysTagsAndFieldsInTheirOrder) {
    ASSERT_EQ(manager.tagChips.size(), library.index.tags.size());
    ASSERT_EQ(manager.tagToggles.size(), library.index.tags.size());
    ASSERT_EQ(manager.fieldEdits.size(), 3u);
    ASSERT_EQ(manager.fieldLabels.size(), 3u);
    EXPECT_NE(textOf(kAuthor), nullptr);
    ASSERT_NE(textOf(kComment), nullptr);
    EXPECT_TRUE(textOf(kComment)->getMultiline());
    EXPECT_TRUE(textOf(kComment)->commitOnBlur);
    ASSERT_NE(buttonOf(kRating), nullptr);
    EXPECT_EQ(std::string(manager.fieldLabels[kRating]->getText().view()), "Rating");
    // A chip that was on stays on, by position, when the chips are remade.
    manager.tagChips[1]->setValue(1);
    manager.reload();
    EXPECT_EQ(manager.tagChips[1]->getValue(), 1);
    EXPECT_EQ(manager.tagChips[0]->getValue(), 0);
}

TEST_F(ManagerDetailsTest, WithoutASelectionThePaneNamesTheScopeAndEveryEditorIsOff) {
    struct Case {
        const char* scope;  // "" all presets, "*" favourites
        const char* caption;
    };
    const Case cases[] = {{"", "All Presets"}, {"*", "Favourites"}, {"Pads/Soft", "Pads/Soft"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        // The empty path stands for all presets, which is a scope of its own and no bank, so it is
        // selected by its constant.
        if (std::string(c.scope).empty())
            manager.selectScope(kScopeAll);
        else
            choose(c.scope);
        EXPECT_EQ(captionText(), c.caption);
        EXPECT_EQ(nameText(), "");
        EXPECT_TRUE(manager.nameField.getReadOnly());
        // The tags stay clickable: a click asks for a selection.
        for (zr::ZRButton* t : manager.tagToggles) {
            EXPECT_EQ(t->getValue(), 0);
            EXPECT_FALSE(disabled(t));
        }
        for (zr::ZRWidget* e : manager.fieldEdits) EXPECT_TRUE(disabled(e));
        // A preset without a rating shows the same dash, so the disabled state checked above is
        // what tells the two situations apart.
        EXPECT_EQ(std::string(buttonOf(kRating)->getText().view()), "-");
    }
}

TEST_F(ManagerDetailsTest, TheFirstSelectedPresetFillsThePaneAndTheCaptionCountsTheOthers) {
    const int bass = library.index.tagId("Bass", false);
    const int warm = preset("Pads", "Warm");
    library.index.setTag(warm, bass, true);
    library.index.setField(warm, "author", "ann");
    library.index.setField(warm, "rating", "3");
    library.index.setField(preset("Pads/Soft", "Dim"), "author", "bob");
    // The search puts presets of two banks into one list, Warm from Pads and Dim from Pads/Soft,
    // so the selection below can span banks.
    manager.searchField.setText(qk::ImmutableString("m"));  // Dim and Warm among others
    manager.refilter(false);
    ASSERT_GE(manager.rows.size(), 2u);
    int warmRow = -1, dimRow = -1;
    // The rows are looked up instead of assumed, since other presets match too; -1 means the
    // preset is not listed and fails the assertions below.
    for (size_t r = 0; r < manager.rows.size(); ++r) {
        if (manager.rows[r].preset == warm) warmRow = int(r);
        if (manager.rows[r].preset == preset("Pads/Soft", "Dim")) dimRow = int(r);
    }
    ASSERT_GE(warmRow, 0);
    ASSERT_GE(dimRow, 0);
    selectRows({warmRow});
    manager.updateDetails();
    EXPECT_EQ(nameText(), "Warm");
    EXPECT_FALSE(manager.nameField.getReadOnly());
    EXPECT_EQ(captionText(), "Pads");
    EXPECT_EQ(manager.tagToggles[size_t(bass)]->getValue(), 1);
    EXPECT_FALSE(disabled(manager.tagToggles[size_t(bass)]));
    EXPECT_EQ(textOf(kAuthor)->text(), "ann");
    EXPECT_EQ(std::string(buttonOf(kRating)->getText().view()), "***");

    // Rows are passed in ascending order whichever of the two is listed first. The expectations
    // then use the first selected preset, so they do not depend on how the list sorts.
    selectRows({std::min(warmRow, dimRow), std::max(warmRow, dimRow)});
    manager.updateDetails();
    const int first = manager.selectedPresets().front();
    EXPECT_EQ(nameText(), library.index.presets[size_t(first)].name) << "the first in list order shows";
    // The suffix counts the presets besides the one shown: two selected give +1.
    EXPECT_EQ(captionText(), pathOfScope(library.index, library.index.presets[size_t(first)].bank) + "   (+1 more)");

    // A factory program shows its name but cannot be renamed from here.
    manager.searchField.setText(qk::ImmutableString(""));
    choose("Factory");
    selectRows({0});
    manager.updateDetails();
    EXPECT_FALSE(nameText().empty());
    EXPECT_TRUE(manager.nameField.getReadOnly());
    EXPECT_FALSE(disabled(manager.tagToggles[0])) << "its tags can still be edited";
}

TEST_F(ManagerDetailsTest, TheRatingStepsFromTheFirstPresetsValueAndWritesItToAllSelected) {
    struct Case {
        const char* stored;  // the first selected preset's rating
        const char* shown;
        const char* written;  // after one click; "" removes the key
    };
    // The leading number of the stored text gives the stars, at most five, and a click writes the
    // next number: 2x reads as 2, shows two stars and becomes 3. Text with no number counts as 0,
    // which shows nothing, while no value at all shows a dash. From five stars, reached by 5 and
    // by 9, a click goes back to no rating.
    const Case cases[] = {{"", "-", "1"},     {"0", "", "1"},          {"3", "***", "4"}, {"abc", "", "1"},
                          {"2x", "**", "3"},  {"9", "*****", ""},      {"5", "*****", ""}};
    choose("Pads");
    selectRows({0});
    const int warm = manager.selectedPresets().front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        library.index.setField(warm, "rating", c.stored);
        manager.updateDetails();
        EXPECT_EQ(std::string(buttonOf(kRating)->getText().view()), c.shown);
        manager.commitField(int(kRating));
        EXPECT_EQ(fieldOf(warm, "rating"), c.written);
        EXPECT_EQ(statusText(), "Rating set on 1");
        EXPECT_EQ(manager.selectedPresets(), std::vector<int>{warm}) << "the selection stays";
    }
    // This searches the whole metadata file, so the last case has to be one that removes the key.
    // Ending on the stored 3 would leave rating=4 behind.
    EXPECT_EQ(read(".library").find("rating="), std::string::npos) << "the last click removed it on disk too";
}

TEST_F(ManagerDetailsTest, ATextFieldCommitsIntoEverySelectedPresetAndOnDisk) {
    manager.searchField.setText(qk::ImmutableString("i"));
    manager.refilter(false);
    selectRows({0, 1});
    const std::vector<int> picked = manager.selectedPresets();
    ASSERT_EQ(picked.size(), 2u);
    textOf(kComment)->setText(qk::ImmutableString("dark\nslow"));
    // The comment commits on losing the focus; here its callback runs as the
    // field's blur would run it.
    textOf(kComment)->onCommit();
    EXPECT_EQ(statusText(), "Comment set on 2");
    for (int n : picked) EXPECT_EQ(fieldOf(n, "comment"), "dark\nslow");
    // A second library set up on the same folder knows only what reached the disk. Using the
    // picked numbers on it relies on both libraries listing the same files in the same order.
    PresetLibrary reread;
    configureInstrument(reread);
    for (int n : picked) {
        const auto& f = reread.index.presets[size_t(n)].meta.fields;
        ASSERT_TRUE(f.count("comment")) << "written to the metadata file";
        EXPECT_EQ(f.at("comment"), "dark\nslow");
    }
    // Emptied: the key goes.
    textOf(kComment)->setText(qk::ImmutableString(""));
    manager.commitField(int(kComment));
    for (int n : picked) EXPECT_EQ(library.index.presets[size_t(n)].meta.fields.count("comment"), 0u);

    // Nothing selected: nothing is written and nothing said.
    manager.presetList.getSelection().clearSelection(true);
    // The status still holds the message of the earlier commit. It is cleared so that an empty
    // text afterwards proves this commit said nothing.
    manager.status("");
    textOf(kAuthor)->setText(qk::ImmutableString("x"));
    manager.commitField(int(kAuthor));
    EXPECT_EQ(statusText(), "");
    for (int n : picked) EXPECT_EQ(fieldOf(n, "author"), "");
}

TEST_F(ManagerDetailsTest, AMetadataFileThatCannotBeWrittenLosesNoPresetFile) {
    choose("Pads");
    selectRows({0});
    const auto before = disk();
    // Deletions are not refused here, so an edit that deleted a file after its failed write would
    // show up in the comparison below.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write || op == Op::Rename; };
    textOf(kAuthor)->setText(qk::ImmutableString("ann"));
    manager.commitField(int(kAuthor));
    manager.toggleTag(0);
    manager.toggleFavorite();
    fs->fails = nullptr;
    EXPECT_EQ(disk(), before) << "a failed metadata write touches no file";
}

TEST_F(ManagerDetailsTest, AnOnOffFieldShowsOnForAnyValueButZeroAndOffRemovesTheKey) {
    PresetLibrary::Config config = library.config;
    // Appended behind the three existing fields, so its editor is at position 3 and the constants
    // of the fixture stay valid.
    config.fields.push_back({"fav2", "Keep", MetaKind::Toggle, false});
    std::string err;
    ASSERT_TRUE(library.configure(config, err)) << err;
    library.rescan();
    manager.reload();
    ASSERT_EQ(manager.fieldEdits.size(), 4u);
    zr::ZRButton* toggle = buttonOf(3);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(std::string(toggle->getText().view()), "ON");
    choose("Pads");
    selectRows({0});
    const int warm = manager.selectedPresets().front();
    struct Case {
        const char* stored;
        int shown;
    };
    for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"yes", 1}, Case{"", 0}}) {
        SCOPED_TRACE(c.stored);
        library.index.setField(warm, "fav2", c.stored);
        manager.updateDetails();
        EXPECT_EQ(toggle->getValue(), c.shown);
    }
    toggle->setValue(1);  // what a click on the toggle leaves before the panel hears of it
    // For a toggle the commit stores the state the button has now, unlike the rating, which steps
    // on from the stored value. That is why the button is set first.
    manager.commitField(3);
    EXPECT_EQ(fieldOf(warm, "fav2"), "1");
    toggle->setValue(0);
    manager.commitField(3);
    EXPECT_EQ(library.index.presets[size_t(warm)].meta.fields.count("fav2"), 0u);
}

TEST_F(ManagerDetailsTest, PlusMakesATagFromTheSearchTextOnceAndRefusesAnEmptyName) {
    const size_t tags = library.index.tags.size();
    struct Case {
        const char* typed;
        const char* status;
        size_t tagsAfter;
    };
    // The cases build on each other: the second makes the tag, and the third finds it again
    // despite the different case, so the count stays at one more and the message keeps the first
    // spelling. Brackets and commas are dropped from the name; the metadata file uses them for its
    // section headings and between tags.
    const Case cases[] = {
        {" , ", "type the new tag's name in the search field, then press +", tags},
        {"[Dark]", "tag Dark made: select presets and press it on the right", tags + 1},
        {"dark", "tag Dark made: select presets and press it on the right", tags + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        manager.searchField.setText(qk::ImmutableString(c.typed));
        manager.addTagFromSearch();
        EXPECT_EQ(statusText(), c.status);
        EXPECT_EQ(library.index.tags.size(), c.tagsAfter);
        EXPECT_EQ(manager.tagChips.size(), c.tagsAfter);
        EXPECT_EQ(manager.tagToggles.size(), c.tagsAfter);
    }
    EXPECT_EQ(std::string(manager.searchField.getText().view()), "");
    // The new tag is in the file although no preset carries it yet.
    EXPECT_NE(read(".library").find("Dark"), std::string::npos);
}

} // namespace
} // namespace zra::test
