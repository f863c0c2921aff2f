/*
 * Feeds a tree view from an in-memory list of notes and follows an edit from the opening gesture
 * to the stored string. The source announces that it supports editing and marks column 0
 * read-only, so edits belong in column 1 and arrive through setValue. Tests read the notes vector
 * directly, which lets them tell text that is merely in the field from text that has been
 * committed. The fixture starts the fonts before the window opens and stops them after it is torn
 * down.
 */
#include "glyph_ink.h"
#include "tree_window_app.h"
#include "zr/model/item_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/text/zr_edit_field.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"
#include "support/cells_only_builder.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

// Cells of a tree view edited in a real window through XTest: a double
// click on a cell opens a text field over it, typed keys go into the field,
// Enter writes the text into the source and Escape leaves it unchanged.

namespace e2e {
namespace {

// Ten flat rows of a name (column 0, read-only) and a note (column 1).
class NotesSource : public zr::ItemSource {
public:
    NotesSource() : notes(10, "note") {}
    // Called from this destructor because the object is still a complete NotesSource here. Once
    // the base destructor runs, the notes are gone and virtual calls no longer reach these
    // overrides.
    ~NotesSource() override { invokeBeforeSourceDelete(); }
    zr::ZRValue getValue(const zr::ItemIndex& i, int column) override {
        zr::ZRValue v;
        // An invalid index or the root gives back an empty value, so the vector is indexed with
        // real rows only.
        if (i.isValid() && !i.isRoot())
            v.setString(qk::ImmutableString(column == 0 ? "row " + std::to_string(i.row) : notes[size_t(i.row)]));
        return v;
    }
    // Refuses whatever is not the note of a real row and reports that with false, leaving the
    // notes untouched. This guards column 0 a second time, besides its ReadOnly flag.
    bool setValue(const zr::ItemIndex& i, int column, const zr::ZRValue& value) override {
        if (!i.isValid() || i.isRoot() || column != 1) return false;
        notes[size_t(i.row)] = std::string(value.getAsString().view());
        return true;
    }
    void getColumnParams(int column, zr::ColumnParameters& params) override {
        // The base fills in the parameters first and the flag is added on top, so its other
        // settings are kept.
        zr::ItemSource::getColumnParams(column, params);
        if (column == 0) params.flags |= zr::ColumnParameters::ReadOnly;
    }
    uint32_t getCapabilities() override { return Editing; }
    int getNumColumns() override { return 2; }
    // The range check here also serves the sibling and last-child lookups, which pass rows that
    // may be out of range. After row 9 the next row would be 10, and before row 0 it would be -1;
    // both give the invalid index. The leading number is row + 1, so row 0 gets 1 and not 0.
    zr::ItemIndex getIndexChild(int row, const zr::ItemIndex& parent) override {
        if (!parent.isRoot() || row < 0 || row >= int(notes.size())) return zr::ItemIndex::kInvalidIndex;
        return {uint64_t(row) + 1, this, row, 0};
    }
    zr::ItemIndex getIndexParent(const zr::ItemIndex& i) override {
        return i.isValid() && !i.isRoot() ? getRootIndex() : zr::ItemIndex::kInvalidIndex;
    }
    zr::ItemIndex getIndexFirstChild(const zr::ItemIndex& p) override { return getIndexChild(0, p); }
    // For a row, or for an empty list, the count is 0, so row -1 is requested and the invalid
    // index comes back.
    zr::ItemIndex getIndexLastChild(const zr::ItemIndex& p) override { return getIndexChild(getNumChildren(p) - 1, p); }
    zr::ItemIndex getIndexNext(const zr::ItemIndex& i) override { return getIndexChild(i.row + 1, getRootIndex()); }
    zr::ItemIndex getIndexPrev(const zr::ItemIndex& i) override { return getIndexChild(i.row - 1, getRootIndex()); }
    int getNumChildren(const zr::ItemIndex& p) override { return p.isRoot() ? int(notes.size()) : 0; }
    bool getHasChildren(const zr::ItemIndex& p) override { return getNumChildren(p) > 0; }
    std::vector<std::string> notes;
};

// Two cells of 24 pixels side by side; the second one is the note.
class Cell : public zr::ZRWidget {
public:
    zr::PreferredSize onCalculatePreferredContentSize(zr::SizeConstraints) override {
        return {10, 120, 10000, 24, 24, 24, 0};
    }
};
class Cells : public zr::test::CellsOnlyBuilder {
public:
    // Supplies one widget for each of the two columns and null beyond them. A widget passed in for
    // reuse is kept, and a new one is allocated otherwise.
    zr::ZRWidget* createItemWidget(zr::ItemSource*, const zr::ItemIndex&, int column, zr::ZRWidget* reuse,
                                   zr::ItemSourceViewer*, int& span) override {
        span = 1;
        if (column > 1) return nullptr;
        zr::ZRWidget* cell = reuse != nullptr ? reuse : new Cell();
        // Set on reused widgets too, since the class decides the colour and may be left over from
        // the other column.
        cell->setCSSClassString(qk::ImmutableString(column == 0 ? "name" : "note"));
        return cell;
    }
};

const char* const kScene = "ZRTreeView\n"
                           "\tid tree\n"
                           "\trow-spacing 0\n"
                           "\tlp\n\t\twidth 300\n\t\theight 200\n";

// Must match the .inline-editor background in kSheet. It differs clearly from the blue of .note,
// so one pixel at a note's centre tells whether the field is open.
constexpr uint32_t kEditorColour = 0xF0F0F0;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020 }"
                           ".name { background-color: #40d040 } .note { background-color: #4040d0 }"
                           ".inline-editor { background-color: #f0f0f0; color: #000000;"
                           " font-family: \"DejaVu Sans\"; font-size: 14px }";

class TreeEditWindowConcurrent : public TreeWindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fonts.start();
        openTree(kScene, kSheet);
        if (HasFatalFailure()) return;
        // The atlas belongs to the window's drawing context, so this has to wait until openTree
        // has succeeded.
        fonts.useAtlasOf(vgContext);
        viewport->root->setOwnStyleContext(&styles);
        // Editing is a property only, never read from resource text.
        tree->setEditingEnabled(true);
        tree->setSource(&source, zr::ItemIndex::kInvalidIndex, &cells);
        settle();
    }
    // The root was given a pointer to the fixture's styles, which is withdrawn before the base
    // class tears down. The null checks cover a SetUp that stopped before there was a viewport.
    void TearDown() override {
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        TreeWindowApp::TearDown();
        fonts.stop();
    }
    // The centre of a row's note cell, in window pixels.
    qk::Vec2T<int> noteOf(int row) {
        // A row that has no widget gives (-1, -1) and not a point on screen.
        zr::ZRVirtualTreeRow* r = tree->getRowWidget(source.getIndexChild(row, source.getRootIndex()));
        if (r == nullptr) return {-1, -1};
        const qk::RectT<int> c = tree->getCellWidget(r, 1)->getRectInRoot();
        return {c.x + c.w / 2, c.y + c.h / 2};
    }
    // Just one step of 0.05 seconds separates the two clicks, and the pointer does not move
    // between them, so that they count as a pair.
    void doubleClick(qk::Vec2T<int> p) {
        pointerTo(p.x, p.y);
        button(1, true);
        button(1, false);
        step(0.05);
        button(1, true);
        button(1, false);
        settle(2);
    }
    void typeText(std::string_view text) {
        // For printable ASCII the X keysym equals the character code, so 'm' can be passed as it
        // is. The cast through unsigned char prevents sign extension of larger values.
        for (char c : text) tapKey((unsigned long)(unsigned char)c);
        settle(2);
    }

    ApplicationFonts fonts;
    NotesSource source;
    Cells cells;
};

TEST_F(TreeEditWindowConcurrent, ADoubleClickEditsTheNoteAndEnterKeepsWhatWasTyped) {
    const qk::Vec2T<int> p = noteOf(2);
    ASSERT_GE(p.x, 0) << saveLastFrame("no-row");
    doubleClick(p);
    ASSERT_TRUE(tree->isEditing()) << saveLastFrame("not-editing");
    EXPECT_EQ(tree->getEditColumn(), 1);
    zr::ZRWidget* editor = tree->getEditor();
    ASSERT_NE(zr::typedCast<zr::ZREditField>(editor), nullptr);
    // The keys are sent to the window and not to the field, so typing works only if the field has
    // taken the focus.
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), editor);
    // The field covers the note cell on screen.
    EXPECT_TRUE(nearColour(capture().at(p.x, p.y), kEditorColour, 8)) << saveLastFrame("editor");

    // The field starts with the whole note selected, so typing replaces it;
    // typing alone never ends the edit.
    typeText("memo");
    EXPECT_TRUE(tree->isEditing()) << saveLastFrame("typing");
    EXPECT_EQ(std::string(editor->getText().view()), "memo");
    // The typed text stays in the field until Enter; the source must not change with each key.
    EXPECT_EQ(source.notes[2], "note");
    tapKey(XK_Return);
    settle(2);
    EXPECT_FALSE(tree->isEditing()) << saveLastFrame("after-enter");
    EXPECT_EQ(source.notes[2], "memo");
    // Focus has to return to the tree, or further keys would not reach it.
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), tree);
    EXPECT_FALSE(nearColour(capture().at(p.x, p.y), kEditorColour, 8)) << saveLastFrame("closed");
}

TEST_F(TreeEditWindowConcurrent, EscapeLeavesTheNoteAsItWas) {
    doubleClick(noteOf(4));
    ASSERT_TRUE(tree->isEditing()) << saveLastFrame("not-editing");
    typeText("gone");
    tapKey(XK_Escape);
    settle(2);
    EXPECT_FALSE(tree->isEditing()) << saveLastFrame("after-escape");
    // The typed text had replaced the note in the field, so the old value here shows that Escape
    // discarded it without calling for a write.
    EXPECT_EQ(source.notes[4], "note");
}

TEST_F(TreeEditWindowConcurrent, F2EditsTheFocusedRowAndAClickElsewhereCommits) {
    // A single click gives the row the focus that F2 acts on, without opening the field.
    click(noteOf(1).x, noteOf(1).y);
    settle(2);
    ASSERT_EQ(tree->getFocusedIndex().row, 1) << saveLastFrame("focus");
    tapKey(XK_F2);
    settle(2);
    ASSERT_TRUE(tree->isEditing()) << saveLastFrame("f2");
    // The key names no column. Column 0 is read-only, which leaves the note as the one to edit.
    EXPECT_EQ(tree->getEditColumn(), 1);
    typeText("via f");
    // With rows of 24 pixels, row 6 ends at 168 and so lies within the view's 200 without
    // scrolling.
    const qk::Vec2T<int> other = noteOf(6);
    click(other.x, other.y);
    settle(2);
    EXPECT_FALSE(tree->isEditing()) << saveLastFrame("click-elsewhere");
    EXPECT_EQ(source.notes[1], "via f");
    // The same click that ends the edit must also do its usual work and select the row under it.
    EXPECT_EQ(tree->getSelectedIndex().row, 6);
}

} // namespace
} // namespace e2e
