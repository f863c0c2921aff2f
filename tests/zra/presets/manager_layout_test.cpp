/*
 * Checks the panel's geometry: the chip row at the top, the three columns with their draggable
 * gaps, the button rows at the bottom and the fields in the details pane. The layout tests set the
 * panel's rectangle, lay it out and check the children's rectangles, largely against sums of
 * margins, gaps and the text width rule. The column tests drag through the box layout and then
 * compare widths, including after a reload and a resize. The last test needs no panel and compares
 * the closing curve with the opening one.
 */
#include "manager_fixture.h"

#include "zra/widgets/strip_menu_style.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using Rect = qk::RectT<int>;

class ManagerLayoutTest : public PresetManagerTest {
protected:
    // Replaces the index's tags, remakes the chips and lays out at a width.
    void tagsAndWidth(const std::vector<std::string>& tags, int width) {
        library.index.tags = tags;
        // The width goes in before the chips are remade: no layout() call follows, so
        // rebuildChips() has to place them for the width already set.
        manager.setRect(0, 0, width, 500);
        manager.rebuildChips();
    }
    // An odd count of characters ends in a half and rounds up: 7 give 52.5 + 16 = 68.5, so 69,
    // while 4 give exactly 46.
    static int textWidth(size_t characters) { return int(std::lround(7.5 * double(characters) + 16)); }
};

TEST_F(ManagerLayoutTest, ChipsThatDoNotFitHideAndPlusFollowsTheLastShownChip) {
    // At 600 the chips start at 10 + 260 + 6 + 44 + 6 = 326 and must end by
    // 600 - 10 - 24 - 6 - 28 = 532.
    tagsAndWidth({"Bass", "Strings and more ...", "FX", "Orchestral hits"}, 600);
    // A chip without room stays in tagChips and only gets an empty rectangle, so the chips'
    // indexes keep matching the tags.
    ASSERT_EQ(manager.tagChips.size(), 4u);
    const Rect hidden{0, 0, 0, 0};
    // These are 46, 31 and 129. The second chip has 20 characters and is 166 wide: from 376 it
    // would end at 542, past 532, while "FX" in the same place ends at 407.
    const int bass = textWidth(4), fx = textWidth(2), hits = textWidth(15);
    EXPECT_EQ(manager.tagChips[0]->getRect(), (Rect{326, 10, bass, 24}));
    EXPECT_EQ(manager.tagChips[1]->getRect(), hidden) << "too long for the room left";
    EXPECT_EQ(manager.tagChips[2]->getRect(), (Rect{326 + bass + 4, 10, fx, 24})) << "a shorter chip still shows";
    const int afterFx = 326 + bass + 4 + fx + 4;
    // Here afterFx is 411, so the last chip would end at 540. The assertion guards the example
    // itself: if that chip fitted, expecting it hidden would prove nothing.
    ASSERT_GT(afterFx + hits, 532);
    EXPECT_EQ(manager.tagChips[3]->getRect(), hidden);
    EXPECT_EQ(manager.addTagButton->getRect(), (Rect{afterFx, 10, 28, 24}));
    EXPECT_EQ(manager.closeButton->getRect(), (Rect{600 - 10 - 24, 10, 24, 24}));

    // No tags: "+" sits right after the favourites filter.
    tagsAndWidth({}, 600);
    EXPECT_TRUE(manager.tagChips.empty());
    EXPECT_EQ(manager.addTagButton->getRect().x, 326);
}

TEST_F(ManagerLayoutTest, ChipsAreAsWideAsTheirCharactersAsReadNotTheirBytes) {
    // A Hebrew word of two letters (4 bytes), the family emoji (one
    // character of 25 bytes) and an NFD "Cafe" with its acute (6 bytes).
    tagsAndWidth({"\xD7\x91\xD7\xA1", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6",
                  "Cafe\xCC\x81"},
                 1200);
    // Counting bytes would give widths of 46, 204 and 61 instead of 31, 24 and 46. At 1200 there
    // is room for all three, so none is hidden.
    ASSERT_EQ(manager.tagChips.size(), 3u);
    EXPECT_EQ(manager.tagChips[0]->getRect(), (Rect{326, 10, textWidth(2), 24}));
    const int family = 326 + textWidth(2) + 4;
    EXPECT_EQ(manager.tagChips[1]->getRect(), (Rect{family, 10, textWidth(1), 24}));
    EXPECT_EQ(manager.tagChips[2]->getRect(), (Rect{family + textWidth(1) + 4, 10, textWidth(4), 24}));
    ASSERT_EQ(manager.tagToggles.size(), 3u);
    EXPECT_EQ(manager.tagToggles[1]->getRect().w, textWidth(1));
}

// The sizes are what remains after fixed margins and rows, which can be less than nothing: at
// height 60 the bank buttons' row would start at 60 - 10 - 24 - 6 - 24 = -4. Only sizes are
// checked here, not positions.
TEST_F(ManagerLayoutTest, ANarrowPanelNeverGetsNegativeSizes) {
    for (int width : {0, 40, 200, 480, 1200}) {
        SCOPED_TRACE(width);
        for (int height : {0, 60, 500}) {
            manager.setRect(0, 0, width, height);
            manager.layout();
            // The casts give the braced list one element type; pointers to different widget
            // classes would not let the loop deduce one.
            for (const zr::ZRWidget* w : {static_cast<const zr::ZRWidget*>(&manager.statusLabel),
                                          static_cast<const zr::ZRWidget*>(&manager.bankTree),
                                          static_cast<const zr::ZRWidget*>(&manager.presetList),
                                          static_cast<const zr::ZRWidget*>(&manager.detailsPane),
                                          static_cast<const zr::ZRWidget*>(&manager.nameField)}) {
                EXPECT_GE(w->getRect().w, 0);
                EXPECT_GE(w->getRect().h, 0);
            }
            for (const zr::ZRWidget* w : manager.fieldEdits) EXPECT_GE(w->getRect().w, 0);
        }
    }
}

TEST_F(ManagerLayoutTest, TheButtonRowAndTheDetailsFollowTheTextWidthRule) {
    manager.setRect(0, 0, 1200, 500);
    manager.layout();
    // The bank buttons, a wider gap, then the preset buttons.
    const int by = 500 - 10 - 24 - 6 - 24;
    EXPECT_EQ(manager.newBankButton->getRect(), (Rect{10, by, textWidth(8), 24}));
    const Rect exportRect = manager.exportButton->getRect();
    EXPECT_EQ(manager.copyButton->getRect().x, exportRect.x + exportRect.w + 4 + 18);
    const int pw = textWidth(7);
    EXPECT_EQ(manager.previewButton->getRect(), (Rect{1200 - 10 - pw, 500 - 10 - 24, pw, 24}));
    // The status line takes what the preview button leaves of its row: 1200 - 10 - 69 - 6 - 10 =
    // 1105.
    EXPECT_EQ(manager.statusLabel.getRect().w, 1200 - 10 - pw - 6 - 10);

    // Inside the details pane: name, caption, wrapped tag toggles, fields.
    const int W = manager.detailsPane.getRect().w;
    EXPECT_EQ(manager.nameField.getRect(), (Rect{8, 8, W - 16, 24}));
    EXPECT_EQ(manager.caption.getRect().y, 8 + 24 + 5);
    int lastY = 0;
    for (const zr::ZRButton* t : manager.tagToggles) {
        // A toggle ends by the right margin, W - 8. One too wide for that may run over, but only
        // from the start of a row, at x 8.
        EXPECT_LE(t->getRect().x + t->getRect().w, std::max(W - 8, 8 + t->getRect().w));
        // After the loop this is the last toggle's row, which the first field must clear however
        // often the toggles wrapped.
        lastY = t->getRect().y;
    }
    const zr::ZRWidget* comment = manager.fieldEdits.at(1);
    EXPECT_EQ(comment->getRect().h, 48) << "the multi-line comment is two rows high";
    EXPECT_EQ(manager.fieldEdits.at(2)->getRect().w, 56) << "a button editor is narrow";
    EXPECT_EQ(manager.fieldEdits.at(0)->getRect().y, lastY + 24 + 10);
    EXPECT_EQ(manager.detailsWidth, W);
}

// Dragging a gap between the columns through the box's own drag path:
// grabbed where the gap begins, let go at x (the box's coordinates).
class ManagerColumnsTest : public PresetManagerTest {
protected:
    void SetUp() override {
        PresetManagerTest::SetUp();
        manager.setRect(0, 0, 1200, 500);
        manager.layout();
    }
    void drag(zr::ZRWidget* gapChild, int x) {
        zr::ZRBoxLayout& box = manager.columns;
        const Rect r = gapChild->getRect();
        // The offset ties the grabbed point to the gap, so that letting go at x puts the child's
        // right edge at x.
        const int offset = box.gapDragOffset({r.x + r.w, r.h / 2}, gapChild);
        box.gapDragMove(gapChild, {x, r.h / 2}, offset, false);
        // widths() reads the children's rectangles directly, so the layout is brought up to date
        // before returning.
        box.validateLayout();
    }
    std::vector<int> widths() const {
        return {manager.bankTree.getRect().w, manager.presetList.getRect().w, manager.detailsPane.getRect().w};
    }
};

TEST_F(ManagerColumnsTest, DraggingAGapMovesItsTwoColumnsWithinTheMinimums) {
    // At 1200 the columns share 1180 less two gaps of 8: 297, 609 and 258
    // at x 0, 305 and 922.
    ASSERT_EQ(widths(), (std::vector<int>{297, 609, 258}));
    ASSERT_EQ(manager.presetList.getRect().x, 305);
    struct Case {
        const char* name;
        bool afterList; // the gap after the list, else the one after the tree
        int x;
        int bank, list, details;
    };
    // A drag only trades width between the gap's two neighbours. Tree and list share 906, so a
    // tree of 400 leaves the list 506, and one dragged to 1100 stops at 746 to leave the list its
    // 160. List and details share 867, and the list starts at 305: letting go at 705 makes it 400
    // wide and the details 467.
    const Case cases[] = {
        {"tree wider", false, 400, 400, 506, 258},
        {"tree narrower", false, 250, 250, 656, 258},
        {"tree stops at its minimum", false, 40, 160, 746, 258},
        {"the list's minimum stops the tree", false, 1100, 746, 160, 258},
        {"list narrower, details wider", true, 705, 297, 400, 467},
        {"the details' minimum stops the list", true, 1170, 297, 707, 160},
        {"list stops at its minimum", true, 320, 297, 160, 707},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scales of 1.0 undo the previous case's drag, so each case starts from the same three
        // widths.
        for (zr::ZRWidget* w : {static_cast<zr::ZRWidget*>(&manager.bankTree),
                                static_cast<zr::ZRWidget*>(&manager.presetList),
                                static_cast<zr::ZRWidget*>(&manager.detailsPane)})
            manager.columns.setGapDragScale(w, 1.0);
        manager.columns.validateLayout();
        ASSERT_EQ(widths(), (std::vector<int>{297, 609, 258}));

        drag(c.afterList ? static_cast<zr::ZRWidget*>(&manager.presetList) : &manager.bankTree, c.x);
        const std::vector<int> w = widths();
        EXPECT_NEAR(w[0], c.bank, 1);
        EXPECT_NEAR(w[1], c.list, 1);
        EXPECT_NEAR(w[2], c.details, 1);
        // The run keeps its length and the gaps their width.
        EXPECT_EQ(manager.presetList.getRect().x, w[0] + 8);
        EXPECT_EQ(manager.detailsPane.getRect().x, w[0] + w[1] + 16);
        // Each width may be a pixel off, but the sum must be exactly 1164: a pixel lost here would
        // open a hole or an overlap at the right.
        EXPECT_EQ(w[0] + w[1] + w[2], 297 + 609 + 258);
    }
}

TEST_F(ManagerColumnsTest, DraggedWidthsOutliveAReloadAndARelayoutAndTheDetailsFollowOnTheNextFrame) {
    drag(&manager.bankTree, 420);
    ASSERT_NEAR(manager.bankTree.getRect().w, 420, 1);
    manager.reload();
    manager.layout();
    EXPECT_NEAR(manager.bankTree.getRect().w, 420, 1);

    drag(&manager.presetList, manager.presetList.getRect().x + 300);
    const int W = manager.detailsPane.getRect().w;
    // The pane is now about 1164 - 420 - 300 = 444 wide, while detailsWidth still holds the width
    // its fields were laid out for. poll() brings the two into step, so field positions are only
    // current after it.
    ASSERT_NE(W, manager.detailsWidth) << "the drag alone leaves the details as they were";
    manager.poll();
    EXPECT_EQ(manager.detailsWidth, W);
    EXPECT_EQ(manager.nameField.getRect(), (Rect{8, 8, W - 16, 24}));

    // A wider panel keeps the tree wider than it starts out.
    manager.setRect(0, 0, 1400, 500);
    manager.layout();
    // The drag is kept as a scale and not as a pixel width, so the tree grows with the panel.
    EXPECT_GT(manager.bankTree.getRect().w, 420);
    EXPECT_EQ(manager.bankTree.getRect().h, manager.columns.getRect().h);
}

TEST(PresetManagerEase, ClosingRunsTheOpeningCurveBackwards) {
    // Values outside 0 to 1 are included, so the mirror rule has to hold past both ends as well.
    const double xs[] = {-1.0, 0.0, 0.1, 0.5, 0.9, 1.0, 2.0};
    for (double x : xs) {
        SCOPED_TRACE(x);
        EXPECT_DOUBLE_EQ(PresetManager::panelEaseReversed(x), 1.0 - panelEase(1.0 - x));
    }
    EXPECT_DOUBLE_EQ(PresetManager::panelEaseReversed(0.0), 0.0);
    EXPECT_DOUBLE_EQ(PresetManager::panelEaseReversed(1.0), 1.0);
    EXPECT_LT(PresetManager::panelEaseReversed(0.5), 0.5) << "closing starts slowly where opening ends";
}

} // namespace
} // namespace zra::test
