/*
 * Checks the context menus of the preset list and the bank tree: the entries they offer, their
 * order and enabled state, and what the command numbers do when picked. The tests choose a scope,
 * hand the panel a context menu event made by hand and read the entries back from the menu
 * sources. Both menus fill listMenuItems; the list menu also fills bankMenuItems, with the tags of
 * its sub-menu. Commands run by number through menuPick(), and their effects are read from the
 * panel, the index and the disk.
 */
#include "manager_fixture.h"

#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

// One menu entry as the tests compare it: the command number (-1 for an
// item without a command), its text, and whether it can be chosen.
struct Entry {
    int n;
    std::string text;
    bool enabled;
    // Lets whole vectors of entries be compared at once, so a wrong order or an extra entry fails
    // as well.
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints readable entries when
// a comparison fails.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.n << ", \"" << e.text << "\", " << (e.enabled ? "on" : "off") << "}";
}

class ManagerMenusTest : public PresetManagerTest {
protected:
    void SetUp() override {
        PresetManagerTest::SetUp();
        put("Pads/Cold.orvanepreset", "z");  // Pads lists Cold, then Warm
        // The base SetUp has already scanned the folder, so the new file has to reach the index
        // first and then the panel's rows.
        library.rescan();
        manager.reload();
    }
    static std::vector<Entry> entries(zr::MenuItemSource& source) {
        std::vector<Entry> out;
        const zr::ItemIndex root = source.getRootIndex();
        for (int r = 0; r < source.getNumChildren(root); ++r) {
            const zr::MenuItem* m = source.itemOf(source.getIndexChild(r, root));
            // Id 0 marks an item without a command. Others count from kFirstCommandId, so the
            // first command reads as 0 and is not mistaken for the -1 given to "Tags".
            const int id = int(uint32_t(m->id));
            out.push_back({id == 0 ? -1 : id - PresetManager::kFirstCommandId, std::string(m->string.view()),
                           !m->isDisabled()});
        }
        return out;
    }
    // A right-click over list row r (-1: the empty part of the list).
    void rightClickList(int r) {
        zr::WidgetEvent e(zr::EventType::ContextMenu,
                          r < 0 ? zr::ItemIndex::kInvalidIndex
                                : manager.listSource.getIndexChild(r, manager.listSource.getRootIndex()));
        // The handler is called directly and not through event dispatch, so the target is filled
        // in by hand.
        e.target = &manager.presetList;
        manager.listMenu(e);
    }
    void rightClickBank(const std::string& path) {
        // "*" stands for the favourites row, an empty path for the all-presets row and anything
        // else for a bank's path.
        const int b = path == "*" ? kScopeFavourites : path.empty() ? kScopeAll : bank(path);
        zr::WidgetEvent e(zr::EventType::ContextMenu, manager.bankSource.indexOfBank(b));
        e.target = &manager.bankTree;
        manager.bankMenu(e);
    }
    // The states come back in the order of the numbers asked for. A command the menu lacks adds
    // nothing, so the result gets shorter: asking for 0 to 7 in a plain bank gives seven values,
    // because 7 is not offered there.
    std::vector<bool> enabledOf(const std::vector<Entry>& list, std::initializer_list<int> numbers) {
        std::vector<bool> out;
        for (int n : numbers)
            for (const Entry& e : list)
                if (e.n == n) out.push_back(e.enabled);
        return out;
    }
};

TEST_F(ManagerMenusTest, TheListMenuOffersItsCommandsInOrderWithTheTagsInASubMenu) {
    choose("Pads");
    // With false the tag is only looked up, not added, so the table keeps the size the sub-menu is
    // compared with.
    const int lead = library.index.tagId("Lead", false);
    library.index.setTag(preset("Pads", "Warm"), lead, true);
    // Nothing was selected by the test before this, so the right-click itself has to select Warm's
    // row.
    rightClickList(1);
    const std::vector<Entry> expected = {
        {0, "Load", true},           {1, "Rename  (F2)", true}, {2, "Add to Favourites", true}, {-1, "Tags", true},
        {3, "Copy  (Ctrl+C)", true}, {4, "Cut  (Ctrl+X)", true},  {5, "Paste here  (Ctrl+V)", false},
        {6, "Delete", true},
    };
    EXPECT_EQ(entries(manager.listMenuItems), expected);
    // Linux names the command key Ctrl, in the buttons' tips too.
    EXPECT_EQ(manager.copyButton->getTooltipText().view(), "Copy the selected presets (Ctrl+C)");
    EXPECT_EQ(manager.cutButton->getTooltipText().view(), "Cut the selected presets (Ctrl+X)");
    EXPECT_EQ(manager.pasteButton->getTooltipText().view(),
              "Paste into the selected bank, from the selected slot on (Ctrl+V)");
    EXPECT_EQ(manager.selectedPresets(), std::vector<int>{preset("Pads", "Warm")}) << "the row became the selection";
    const std::vector<Entry> tags = entries(manager.bankMenuItems);
    ASSERT_EQ(tags.size(), library.index.tags.size());
    for (size_t t = 0; t < tags.size(); ++t) {
        EXPECT_EQ(tags[t], (Entry{PresetManager::kTagCommand + int(t), library.index.tags[t], true}));
        const zr::MenuItem* m = manager.bankMenuItems.itemOf(
            manager.bankMenuItems.getIndexChild(int(t), manager.bankMenuItems.getRootIndex()));
        // Only the tag that Warm was given above may carry the check mark.
        EXPECT_EQ((m->flags & zr::ItemFlagBits::Checked) != 0, int(t) == lead) << library.index.tags[t];
    }
}

TEST_F(ManagerMenusTest, TheListMenusStatesFollowTheSelectionTheClipboardAndTheSearch) {
    struct Case {
        const char* name;
        const char* scope;     // a bank path, or "?" for a search over all presets
        std::vector<int> rows; // selected before the right-click on the first
        bool clip;
        // Load, Rename, Favourite, Copy, Cut, Paste, Delete, Show in its bank.
        std::vector<bool> enabled;
    };
    // Load and Rename need a single preset. A factory program can be loaded, made a favourite and
    // copied, but not renamed, cut or deleted, and its row takes no paste. The search result has
    // an eighth value because "Show in its bank" is offered there.
    const Case cases[] = {
        {"one user preset", "Pads", {0}, false, {true, true, true, true, true, false, true}},
        {"one with a clipboard", "Pads", {0}, true, {true, true, true, true, true, true, true}},
        {"a factory program", "Factory", {0}, true, {true, false, true, true, false, false, false}},
        {"two presets", "Pads", {0, 1}, true, {false, false, true, true, true, true, true}},
        {"one search result", "?", {0}, true, {true, true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.clipboard.clear();
        // What the entry holds does not matter for the menu: {-1, "x"} enables Paste here just as
        // {0, ""} does in the next test.
        if (c.clip) manager.clipboard.push_back({-1, "x"});
        if (std::string(c.scope) == "?") {
            manager.selectScope(kScopeAll);
            manager.searchField.setText(qk::ImmutableString("warm"));
            manager.refilter(false);
        } else {
            // The search text of an earlier case would still narrow the bank's rows, so it is
            // emptied before the scope is chosen.
            manager.searchField.setText(qk::ImmutableString(""));
            choose(c.scope);
        }
        selectRows(c.rows);
        rightClickList(c.rows.front());
        EXPECT_EQ(manager.selectedPresets().size(), c.rows.size()) << "a selected row keeps the whole selection";
        EXPECT_EQ(enabledOf(entries(manager.listMenuItems), {0, 1, 2, 3, 4, 5, 6, 7}), c.enabled);
    }
}

TEST_F(ManagerMenusTest, TheEmptyPartOfTheListOffersOnlyPasteWhereAPasteCanGo) {
    struct Case {
        const char* scope;  // "" all presets
        bool clip;
        bool enabled;
    };
    // With a clipboard, the empty part of Factory does offer Paste, although a factory program's
    // own row in the test above does not.
    const Case cases[] = {{"Pads", true, true}, {"Pads", false, false}, {"Factory", true, true}, {"", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + (c.clip ? " with a clipboard" : ""));
        manager.clipboard.clear();
        if (c.clip) manager.clipboard.push_back({0, ""});
        if (std::string(c.scope).empty())
            manager.selectScope(kScopeAll);
        else
            choose(c.scope);
        rightClickList(-1);
        EXPECT_EQ(entries(manager.listMenuItems),
                  (std::vector<Entry>{{5, "Paste here  (Ctrl+V)", c.enabled}}));
    }
}

TEST_F(ManagerMenusTest, TheBankMenusStatesFollowTheBankUnderThePointer) {
    struct Case {
        const char* bank;  // "" the all-presets row, "*" favourites
        // Rename, Duplicate, Paste into Bank, Export, Delete Bank (New Bank
        // and Import are always on).
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {"Pads", {true, true, true, true, true}},     {"User", {false, true, true, true, false}},
        {"Factory", {false, true, false, true, false}}, {"", {false, false, false, false, false}},
        {"*", {false, false, false, false, false}},
    };
    // The clipboard stays filled for all cases, so a disabled Paste into Bank comes from the bank
    // and not from a lack of presets.
    manager.clipboard.push_back({0, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        rightClickBank(c.bank);
        const std::vector<Entry> list = entries(manager.listMenuItems);
        std::vector<int> order;
        for (const Entry& e : list) order.push_back(e.n);
        // The numbers are fixed names for commands and not positions: Paste into Bank is 14 but
        // stands fourth. Moving an entry must not renumber it, as menuPick() goes by the number.
        EXPECT_EQ(order, (std::vector<int>{8, 9, 10, 14, 13, 12, 11}));
        EXPECT_EQ(enabledOf(list, {9, 10, 14, 13, 11}), c.enabled);
        EXPECT_EQ(enabledOf(list, {8, 12}), (std::vector<bool>{true, true}));
    }
}

TEST_F(ManagerMenusTest, MenuNumbersRunTheirCommands) {
    std::vector<int> loads;
    manager.onLoad = [&loads](int n) { loads.push_back(n); };
    choose("Pads");
    selectRows({1});
    const int warm = preset("Pads", "Warm");

    manager.menuPick(0);
    EXPECT_EQ(loads, std::vector<int>{warm});
    manager.menuPick(2);
    EXPECT_TRUE(library.isFavorite(warm));
    // Tag commands are kTagCommand plus the tag's id, so this one gives Warm tag 1.
    manager.menuPick(PresetManager::kTagCommand + 1);
    EXPECT_EQ(library.index.presets[size_t(warm)].meta.tags, std::vector<uint16_t>{1});
    manager.menuPick(3);
    EXPECT_EQ(statusText(), "1 copied: pick a bank (and a slot) and PASTE");
    const auto before = disk();
    // The commands used in these tests end at 14, so 15 is the first number past them. The tag
    // number below is likewise one past the last tag.
    for (int n : {15, 100, 255}) manager.menuPick(n);
    manager.menuPick(PresetManager::kTagCommand + int(library.index.tags.size()));  // no such tag
    EXPECT_EQ(disk(), before) << "numbers without a command do nothing";
    EXPECT_EQ(loads.size(), 1u);

    // Show in its bank: a search result, shown among its bank's presets.
    manager.selectScope(kScopeAll);
    // Warm was given tag 1 above, so it passes this filter and the search together and is row 0 of
    // the result.
    manager.tagChips[1]->setValue(1);
    manager.searchField.setText(qk::ImmutableString("warm"));
    manager.refilter(false);
    selectRows({0});
    // A marker text: if showing the preset in its bank wrote a status of its own, the check below
    // would see it.
    manager.status("kept");
    manager.menuPick(7);
    EXPECT_EQ(manager.scopePath, "Pads");
    EXPECT_FALSE(manager.listSource.searchMode);
    EXPECT_EQ(manager.tagChips[1]->getValue(), 0) << "the filters are off";
    EXPECT_EQ(std::string(manager.searchField.getText().view()), "");
    EXPECT_EQ(manager.selectedPresets(), std::vector<int>{warm});
    EXPECT_EQ(statusText(), "kept");

    choose("Pads/Soft");
    // The clipboard still holds the copy of Warm made by command 3, through the scope changes
    // since.
    manager.menuPick(14);  // paste into the scope bank
    EXPECT_EQ(statusText(), "1 pasted");
    EXPECT_EQ(namesIn("Pads/Soft"), (std::vector<std::string>{"Dim", "Warm"}));
}

TEST_F(ManagerMenusTest, AFailedPasteFromTheMenuKeepsEveryPreset) {
    choose("Pads");
    // Row 0 of Pads is Cold, so that is the preset being cut; Warm only stands by.
    selectRows({0});
    manager.menuPick(4);  // cut
    choose("Pads/Soft");
    // Taken after the cut, so the comparison below shows what the failed paste alone did to the
    // disk.
    const auto before = disk();
    // Both operations fail, so the paste can land neither by writing a new file nor by renaming
    // the old one.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write || op == Op::Rename; };
    manager.menuPick(5);
    fs->fails = nullptr;
    // rfind from position 0 tests only the beginning; the reason after the dash is left open and
    // printed on failure.
    EXPECT_EQ(statusText().rfind("0 pasted - ", 0), 0u) << statusText();
    EXPECT_EQ(disk(), before) << "a cut that could not land leaves its preset where it was";
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "a");
}

} // namespace
} // namespace zra::test
