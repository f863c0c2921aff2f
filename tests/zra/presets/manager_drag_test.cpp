/*
 * Exercises dragging presets and banks within the preset manager, over its list and its bank tree.
 * The tests build the drag data by hand and call the handlers of the two views directly:
 * getDragAllowed for the start, onDragOver for the verdict and drop for the result. The drops are
 * made without asking onDragOver first, so drop has to deal with unsuitable targets and stale rows
 * by itself. Rows are positions in the list as it stands, so a bank is chosen before its rows are
 * collected.
 */
#include "manager_fixture.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using Pos = PresetDropPosition;
constexpr zr::ModifierKeys kPlain = 0, kCommand = zr::modifier::kSuper;
// Values expected in the verdict's effect. Link is the one for favourites, where a drop marks the
// presets and leaves their files in place.
constexpr uint32_t kCopy = 1, kMove = 2, kLink = 4;

class ManagerDragTest : public PresetManagerTest {
protected:
    void SetUp() override {
        PresetManagerTest::SetUp();
        // The content tells the files apart after a move: Cold holds z and Warm holds a.
        put("Pads/Cold.orvanepreset", "z");  // Pads lists Cold, then Warm
        // The scan has to come before the reload, because the manager shows what the library's
        // index holds.
        library.rescan();
        manager.reload();
    }
    zr::ItemIndex row(int r) { return manager.listSource.getIndexChild(r, manager.listSource.getRootIndex()); }
    // Takes the notation of the case table: an asterisk for favourites, an empty path for all
    // presets, otherwise a bank's path. The first two are no banks, so they are sorted out before
    // the bank lookup.
    zr::ItemIndex bankRow(const std::string& path) {
        return manager.bankSource.indexOfBank(path == "*" ? kScopeFavourites : path.empty() ? kScopeAll : bank(path));
    }
    // The data carries list positions, not presets. What it refers to therefore changes when the
    // list shows another bank, which the last test makes use of.
    PresetDragData listRows(std::vector<int> rs) {
        PresetDragData d;
        d.source = &manager.presetList;
        for (int r : rs) d.items.push_back(row(r));
        return d;
    }
    PresetDragData bankDrag(const std::string& path) {
        PresetDragData d;
        d.source = &manager.bankTree;
        d.items.push_back(bankRow(path));
        return d;
    }
};

TEST_F(ManagerDragTest, OnlyPresetRowsAndBankRowsStartADrag) {
    choose("Slots");  // A1 empty, A2 Bass, A3, A4 empty
    EXPECT_FALSE(manager.listDnd.getDragAllowed(row(0))) << "an empty slot";
    EXPECT_TRUE(manager.listDnd.getDragAllowed(row(1)));
    // The bank shows four slots, so this row does not exist.
    EXPECT_FALSE(manager.listDnd.getDragAllowed(row(9)));
    EXPECT_FALSE(manager.bankDnd.getDragAllowed(bankRow("")));
    EXPECT_FALSE(manager.bankDnd.getDragAllowed(bankRow("*")));
    EXPECT_TRUE(manager.bankDnd.getDragAllowed(bankRow("Pads")));
    EXPECT_TRUE(manager.bankDnd.getDragAllowed(bankRow("Factory"))) << "a factory bank can be copied from";
}

TEST_F(ManagerDragTest, DropTargetsAcceptWhatTheirBankCanTake) {
    choose("Pads");
    struct Case {
        const char* name;
        bool fromTree;      // else two list rows
        bool overTree;
        const char* target;  // a bank path, "*" favourites, "" all presets; "row" list row 0
        Pos position;
        zr::ModifierKeys modifiers;
        bool accepted;
        uint32_t effect;
    };
    // The effect is compared only for accepted drops, so the kMove in the refused cases has no
    // meaning. Command turns a move of presets into a copy, a drop on favourites stays a link even
    // with Command, and a bank dropped on another bank is a copy without any modifier. On the tree
    // only a drop onto a row counts, not one beside it.
    const Case cases[] = {
        {"presets between rows", false, false, "row", Pos::Before, kPlain, true, kMove},
        {"presets between rows, Command", false, false, "row", Pos::After, kCommand, true, kCopy},
        {"presets onto a bank", false, true, "Pads/Soft", Pos::Onto, kPlain, true, kMove},
        {"presets onto a bank, Command", false, true, "Pads/Soft", Pos::Onto, kCommand, true, kCopy},
        {"presets beside a bank", false, true, "Pads/Soft", Pos::Before, kPlain, false, kMove},
        {"presets onto favourites", false, true, "*", Pos::Onto, kCommand, true, kLink},
        {"presets onto a factory bank", false, true, "Factory", Pos::Onto, kPlain, false, kMove},
        {"presets onto all presets", false, true, "", Pos::Onto, kPlain, false, kMove},
        {"a bank onto another", true, true, "Pads/Soft", Pos::Onto, kPlain, true, kCopy},
        {"a bank onto itself", true, true, "Pads", Pos::Onto, kPlain, false, kMove},
        {"a bank onto favourites", true, true, "*", Pos::Onto, kPlain, false, kMove},
        {"a bank onto a factory bank", true, true, "Factory", Pos::Onto, kPlain, false, kMove},
        {"a bank between banks", true, true, "Pads/Soft", Pos::After, kPlain, false, kMove},
        {"a bank over the list", true, false, "row", Pos::Before, kPlain, false, kMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PresetDragData data = c.fromTree ? bankDrag("Pads") : listRows({0, 1});
        const zr::ItemIndex target = std::string(c.target) == "row" ? row(0) : bankRow(c.target);
        const PresetManager::Dnd& dnd = c.overTree ? manager.bankDnd : manager.listDnd;
        const PresetManager::Dnd::Verdict v = dnd.onDragOver(data, target, c.position, c.modifiers);
        EXPECT_EQ(v.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(v.effect, c.effect);
        }
    }
    // Rows of a factory bank take no drop.
    choose("Factory");
    // A drop on the list goes into the bank it shows, so choosing the factory bank is enough to
    // have it refused.
    EXPECT_FALSE(manager.listDnd.onDragOver(listRows({0}), row(0), Pos::Before, kPlain).accepted);
}

TEST_F(ManagerDragTest, PresetsDroppedBetweenRowsMoveThereOrAreCopiedWithCommand) {
    choose("Pads");
    manager.listDnd.drop(listRows({1}), row(0), Pos::Before, kPlain);  // Warm before Cold
    EXPECT_EQ(statusText(), "1 moved to Pads");
    EXPECT_EQ(namesIn("Pads"), (std::vector<std::string>{"Warm", "Cold"}));
    // The selection follows the moved preset. Its number is looked up again here, since a move may
    // renumber the presets.
    EXPECT_EQ(manager.selectedPresets(), std::vector<int>{preset("Pads", "Warm")});

    // The rows count in the new order: Warm is row 0 after the first drop, and the place after row
    // 1 is the end of the bank.
    manager.listDnd.drop(listRows({0}), row(1), Pos::After, kCommand);  // a copy of Warm at the end
    EXPECT_EQ(statusText(), "1 copied to Pads");
    ASSERT_EQ(namesIn("Pads").size(), 3u);
    EXPECT_EQ(namesIn("Pads").front(), "Warm") << "a copy leaves its source where it was";
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "a");
}

TEST_F(ManagerDragTest, DropsOnTheTreeMoveIntoABankOrMarkFavourites) {
    choose("Pads");
    selectRows({0, 1});
    manager.bankDnd.drop(listRows({0, 1}), bankRow("*"), Pos::Onto, kCommand);
    EXPECT_EQ(statusText(), "2 marked favourite");
    EXPECT_TRUE(library.isFavorite(preset("Pads", "Cold")));
    EXPECT_TRUE(library.isFavorite(preset("Pads", "Warm")));
    EXPECT_EQ(manager.selectedPresets().size(), 2u) << "the list keeps its selection";
    EXPECT_TRUE(exists("Pads/Warm.orvanepreset")) << "marking moves nothing";

    // Marking left the list as it was, so row 1 is still Warm.
    manager.bankDnd.drop(listRows({1}), bankRow("Pads/Soft"), Pos::Onto, kPlain);
    EXPECT_EQ(statusText(), "1 moved to Pads/Soft");
    EXPECT_EQ(read("Pads/Soft/Warm.orvanepreset"), "a");
    EXPECT_FALSE(exists("Pads/Warm.orvanepreset"));
    // After a move onto a bank the manager shows that bank, so list rows collected before it would
    // no longer fit.
    EXPECT_EQ(manager.scopePath, "Pads/Soft");
    EXPECT_TRUE(library.isFavorite(preset("Pads/Soft", "Warm"))) << "its metadata went with it";

    // A bank onto another copies all of its presets, whatever the modifiers.
    const auto padsBefore = namesIn("Pads");
    // Warm has left Pads by now, so Cold is the preset that has to turn up in Slots.
    manager.bankDnd.drop(bankDrag("Pads"), bankRow("Slots"), Pos::Onto, kPlain);
    // Only the start of the message is compared: rfind with position 0 can match nowhere but at
    // the beginning.
    EXPECT_EQ(statusText().rfind("copied the bank's presets into Slots", 0), 0u) << statusText();
    EXPECT_EQ(namesIn("Pads"), padsBefore);
    const auto slots = namesIn("Slots");
    EXPECT_NE(std::find(slots.begin(), slots.end(), "Cold"), slots.end());
}

TEST_F(ManagerDragTest, AMoveThatCannotBeWrittenLosesNoPreset) {
    choose("Pads");
    const auto before = disk();
    // Deletions are refused as well as writes and renames, so no step of the move that changes
    // files can go through.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write || op == Op::Rename || op == Op::DeleteFile; };
    manager.bankDnd.drop(listRows({0, 1}), bankRow("Pads/Soft"), Pos::Onto, kPlain);
    fs->fails = nullptr;
    // The message goes on after this text, so only its beginning is compared. The number counts
    // presets that were really placed, which is none here.
    EXPECT_EQ(statusText().rfind("0 moved to Pads/Soft - could not write ", 0), 0u) << statusText();
    EXPECT_EQ(disk(), before);
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "a");
    EXPECT_EQ(read("Pads/Cold.orvanepreset"), "z");
}

TEST_F(ManagerDragTest, StaleRowsDropNothing) {
    choose("Pads");
    const PresetDragData data = listRows({0, 1});
    choose("Pads/Soft");  // one row now: the dragged rows point past it or elsewhere
    const auto before = disk();
    manager.listDnd.drop(data, row(5), Pos::Before, kPlain);
    // Neither drop has a usable target: row 5 lies past the single row, and all presets is not a
    // bank that could take files.
    manager.bankDnd.drop(data, bankRow(""), Pos::Onto, kPlain);
    EXPECT_EQ(disk(), before);
}

} // namespace
} // namespace zra::test
