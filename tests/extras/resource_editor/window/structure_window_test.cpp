/*
 * Turns widget paths into points on the pane's rows, drags between those points, and judges the
 * outcome by the document text, the selection and the parent index in the tree. The fixture opens
 * the design afresh for each test, so a drag starts from the text held in `original`. A row is
 * clicked and the window settled before the drag, which pins down what is selected when it begins.
 */
#include "pane_rows.h"
#include "pane_window.h"

#include "zr/dragdrop/drag_drop.h"

#include <gtest/gtest.h>

#include <string>

// The structure pane in a real window: a row dragged with the pointer
// through XTest onto another row moves the widget there, and undo and redo
// give back the texts byte for byte.

namespace e2e {
namespace {

constexpr const char* kFile = "fuzz/corpus/widget_inflate/window_panel.zr2";

class StructureWindowConcurrent : public PointerDrag<PaneWindow<zr::WindowStructure>> {
protected:
    void SetUp() override {
        PointerDrag::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the pane would be opened on a half-built window.
        if (HasFatalFailure()) return;
        openWithPane(420, 360, kFile);
    }

    qk::Vec2T<int> rowPoint(std::string_view path) { return structureRowPoint(*pane, widgetAt(path)); }
};

TEST_F(StructureWindowConcurrent, DraggingARowToANewParentUndoesAndRedoesByteForByte) {
    const qk::Vec2T<int> inside = rowPoint("ZRWidget>ZRWindowPanel>ZRWidget");
    const qk::Vec2T<int> host = rowPoint("ZRWidget");
    ASSERT_GE(inside.x, 0) << shot("structure");
    ASSERT_GE(host.x, 0) << shot("structure");
    click(inside.x, inside.y);
    settle();
    ASSERT_EQ(doc->getPrimarySelectedWidget(), widgetAt("ZRWidget>ZRWindowPanel>ZRWidget")) << shot("pick");

    // The widget sits two levels deep and lands one level deep, so its own line goes from two tabs
    // to one and its id line from three to two.
    dragWithPointer(inside, host);
    const std::string moved = text();
    EXPECT_EQ(moved, "ZRWidget\n\tid host\n\tZRWindowPanel\n\t\tid panel\n\t\ttext \"Panel\"\n\tZRWidget\n\t\tid inside\n")
        << shot("dropped");
    zr::ZRWidget* placed = widgetAt("ZRWidget>ZRWidget");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(doc->getPrimarySelectedWidget(), placed);
    // The tree shows the widget under its new parent.
    EXPECT_EQ(pane->getItemSource().getIndexParent(pane->getIndexForWidget(placed)),
              pane->getIndexForWidget(widgetAt("ZRWidget")));

    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original);
    doc->cmdRedo(nullptr);
    EXPECT_EQ(text(), moved);
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original);
    settle();
    EXPECT_GE(rowPoint("ZRWidget>ZRWindowPanel>ZRWidget").x, 0) << shot("undone");
}

TEST_F(StructureWindowConcurrent, DraggingARowIntoItsOwnChildChangesNothing) {
    const qk::Vec2T<int> panel = rowPoint("ZRWidget>ZRWindowPanel");
    const qk::Vec2T<int> inside = rowPoint("ZRWidget>ZRWindowPanel>ZRWidget");
    ASSERT_GE(panel.x, 0) << shot("structure");
    click(panel.x, panel.y);
    settle();
    ASSERT_EQ(doc->getPrimarySelectedWidget(), widgetAt("ZRWidget>ZRWindowPanel")) << shot("pick");
    // A widget can't become a descendant of itself, so the drop must leave both the text and the
    // modified flag untouched.
    dragWithPointer(panel, inside);
    EXPECT_EQ(text(), original) << shot("refused");
    EXPECT_FALSE(doc->isModified());
}

} // namespace
} // namespace e2e
