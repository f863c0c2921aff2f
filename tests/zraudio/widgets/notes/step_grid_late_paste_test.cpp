#include "step_grid_fixture.h"
#include "support/late_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The step grid's pastes when the system clipboard answers later, as
// another program does: the grid goes on meanwhile, and the answer lands
// where and in what it was asked for.

namespace zr::test {
namespace {

// Step cells as another grid copies them: one at (0, 0) and one a step on
// and a row down, from the origin (3, 1).
const std::string kTwoCells = "ZRSTEPCELLS 2 2 3 1 0 0 90 0 1 0 0 0 0 0 0 0 0 0 1 1 90 0 1 0 0 0 0 0 0 0 0 0";

class StepGridLatePaste : public StepGridFixture {
protected:
    void SetUp() override {
        StepGridFixture::SetUp();
        clipboard.emplace();
        grid->onEdited = [this] { ++edits; };
    }
    void TearDown() override {
        clipboard.reset();
        StepGridFixture::TearDown();
    }
    void shortcut(const char* id) {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID(id));
        e.target = grid;
        grid->onEvent(e);
    }
    // An empty pattern whose grid's own clipboard holds one cell, copied
    // from (1, 0).
    void copyOwnCell() {
        model.load(nullptr, 0);
        put(1, 0);
        model.selectAll();
        shortcut("copy");
        model.load(nullptr, 0);
    }
    // Whether the open menu shows its Paste row greyed out.
    bool pasteGreyed(ZRMenuWindow* menu) {
        frame();
        ZRWidget* row = menu->getList().getRowWidget(kPasteRow);
        EXPECT_NE(row, nullptr);
        return row == nullptr || row->hasState(WidgetState::Disabled);
    }

    static constexpr int kPasteRow = 2;
    std::optional<LateClipboard> clipboard;
    int edits = 0;
};

// The menu's Paste, answered after the user drew elsewhere and after the
// question the menu asked when it opened: the cells land at the cell the
// menu was opened on, as one edit undone alone.
TEST_F(StepGridLatePaste, TheMenusPasteLandsWhereTheMenuOpenedAfterOtherEdits) {
    copyOwnCell();
    rightClick(cell(6, 1));
    ZRMenuWindow* menu = menuFor(grid);
    ASSERT_NE(menu, nullptr) << "the menu opens before the clipboard answers";
    EXPECT_FALSE(pasteGreyed(menu)) << "Paste from the grid's own clipboard";
    chooseRow(menu, kPasteRow);
    EXPECT_EQ(menuFor(grid), nullptr);
    EXPECT_EQ(clipboard->waiting(), 2u) << "the menu's question and the paste's";
    EXPECT_TRUE(cells().empty()) << "nothing before the answer";

    press(cell(12, 3));
    release(cell(12, 3));
    ASSERT_EQ(cells(), (Cells{{12, 3}}));
    const int editsBefore = edits;
    const size_t undoBefore = model.undoStack.size();
    clipboard->answer("not step cells");
    EXPECT_EQ(cells(), (Cells{{12, 3}})) << "the menu's question pastes nothing";
    clipboard->answer(kTwoCells);
    EXPECT_EQ(cells(), (Cells{{6, 1}, {7, 2}, {12, 3}}));
    EXPECT_EQ(model.numSelected(), 2) << "the pasted cells are the selection";
    EXPECT_EQ(edits, editsBefore + 1);
    EXPECT_EQ(model.undoStack.size(), undoBefore + 1);
    shortcut("undo");
    EXPECT_EQ(cells(), (Cells{{12, 3}})) << "undo takes the paste alone";
}

// Ctrl+V pastes at the first step and row. The grid's own cells stand in
// for a system clipboard that is empty or could not be read; other text,
// or a read cut at the bound, pastes nothing and changes nothing.
TEST_F(StepGridLatePaste, TheShortcutsPasteFollowsWhatTheAnswerHolds) {
    struct Case {
        const char* name;
        std::string text;
        ClipboardTextStatus status;
        Cells pasted;
    };
    const Case cases[] = {
        {"step cells", kTwoCells, ClipboardTextStatus::Whole, {{0, 0}, {1, 1}}},
        {"an empty clipboard", "", ClipboardTextStatus::Whole, {{0, 0}}},
        {"a failed read", "", ClipboardTextStatus::Failed, {{0, 0}}},
        {"other text", "12 bars of swing", ClipboardTextStatus::Whole, {}},
        {"step cells cut short", kTwoCells.substr(0, 30), ClipboardTextStatus::Cut, {}},
        {"a cut read of whole step cells", kTwoCells, ClipboardTextStatus::Cut, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copyOwnCell();
        edits = 0;
        shortcut("paste");
        EXPECT_TRUE(cells().empty());
        clipboard->answer(c.text, c.status);
        EXPECT_EQ(cells(), c.pasted);
        const int expected = c.pasted.empty() ? 0 : 1;
        EXPECT_EQ(edits, expected);
        EXPECT_EQ(model.undoStack.size(), size_t(expected));
    }
}

// An answer for a grid that is gone, for a pattern loaded anew meanwhile
// or for a model the grid no longer shows changes nothing.
TEST_F(StepGridLatePaste, AnAnswerForAGridOrPatternThatWentDoesNothing) {
    copyOwnCell();
    shortcut("paste");
    model.load(nullptr, 0);
    clipboard->answer(kTwoCells);
    EXPECT_TRUE(cells().empty()) << "a pattern loaded meanwhile";

    seq::StepEditModel other;
    shortcut("paste");
    grid->model = &other;
    clipboard->answer(kTwoCells);
    EXPECT_TRUE(other.cells.empty() && model.cells.empty()) << "another model shown meanwhile";
    grid->model = &model;

    rightClick(cell(2, 2));
    ZRMenuWindow* menu = menuFor(grid);
    ASSERT_NE(menu, nullptr);
    chooseRow(menu, kPasteRow);
    ASSERT_EQ(clipboard->waiting(), 2u);
    delete grid;
    grid = nullptr;
    clipboard->answer(kTwoCells);
    clipboard->answer(kTwoCells);
    EXPECT_TRUE(cells().empty()) << "the grid is gone";
    EXPECT_EQ(edits, 0);
}

// The open menu's Paste follows the answer to the question it asked when it
// opened; an answer for a menu shown before it changes nothing.
TEST_F(StepGridLatePaste, AnOpenMenuShowsWhetherTheAnswerCanBePasted) {
    rightClick(cell(0, 0));
    ZRMenuWindow* first = menuFor(grid);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pasteGreyed(first)) << "nothing known to paste yet";
    clipboard->answer(kTwoCells);
    EXPECT_FALSE(pasteGreyed(first)) << "the system clipboard holds step cells";
    key(Key::Esc);
    pause();

    copyOwnCell();
    rightClick(cell(4, 0));
    ZRMenuWindow* stale = menuFor(grid);
    ASSERT_NE(stale, nullptr);
    key(Key::Esc);
    pause();
    rightClick(cell(4, 0));
    ZRMenuWindow* menu = menuFor(grid);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(clipboard->waiting(), 2u);
    clipboard->answer("other text");
    EXPECT_FALSE(pasteGreyed(menu)) << "an answer for the menu shown before";
    clipboard->answer("other text");
    EXPECT_TRUE(pasteGreyed(menu)) << "other text leaves nothing to paste";
    EXPECT_TRUE(cells().empty());
}

} // namespace
} // namespace zr::test
