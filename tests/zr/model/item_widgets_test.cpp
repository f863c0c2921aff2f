/*
 * Checks which widget a row gets, which editor a cell gets and how an editor's value is written
 * back, all through the viewer's build and commit calls. The fixture holds four rows whose node
 * values steer the source's answers, and the viewer ignores notifications. The tests therefore
 * judge by the returned widgets and by what ends up in the nodes. Build calls either return the
 * widget passed in for reuse or a new one that the test has to delete.
 */
#include "../widget/widget_fixture.h"
#include "tree_source.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_separator.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/zr_simple_layout_item_widget.h"
#include "zr/text/zr_edit_field.h"
#include "zr/text/zr_text_area.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr {
namespace {

using test::TreeSource;

// A source whose rows may carry an image or a sub-source.
class PictureSource : public TreeSource {
public:
    // Only a node with value 1 has an image; 0 stands for none. nodeOf is tested first because it
    // can yield null.
    ZRID getImage(const ItemIndex& index, int) override { return nodeOf(index) && nodeOf(index)->value == 1 ? image : 0; }
    // Handing out the source itself is enough, since the tests only look at the arrow that a
    // non-null sub-source brings, not at its rows.
    ItemSource* getSubSource(const ItemIndex& index) override {
        return nodeOf(index) && nodeOf(index)->value == 2 ? this : nullptr;
    }
    // The base fills params first and the extra bits are added with an or, so the flags the base
    // sets are kept.
    void getColumnParams(int column, ColumnParameters& params) override {
        ItemSource::getColumnParams(column, params);
        params.flags |= columnFlags;
    }
    ZRID image = 77;
    uint32_t columnFlags = 0;
};

// Ignores every notification listed here, so a test that changes a node has to build again to see
// the new state.
class Viewer : public ItemSourceViewer {
public:
    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override {}
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override {}
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override {}
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {}
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}
};

// Returns no editor and stores nothing, so the source decides.
class PassingBuilder : public ItemWidgetBuilder {
public:
    ZRWidget* createItemWidget(ItemSource*, const ItemIndex&, int, ZRWidget*, ItemSourceViewer*, int&) override {
        return nullptr;
    }
    void updateItemRowWidget(ItemSource*, uint32_t, const ItemIndex&, ZRWidget*, ItemSourceViewer*) override {}
    ZRWidget* createEditorWidget(ItemSource*, const ItemIndex&, int, ItemSourceViewer*) override { return nullptr; }
    bool commitEditorValue(ItemSource*, const ItemIndex&, int, ZRWidget*) override { return false; }
    // Switchable, so a test can see that the viewer passes on the builder's answer.
    bool hasRowCompanions() override { return companions; }
    uint32_t getRowCompanions(ItemSource*, const ItemIndex&, ItemSourceViewer*) override { return 0; }
    ZRWidget* createRowCompanionWidget(ItemSource*, const ItemIndex&, uint32_t, ZRWidget*, ItemSourceViewer*) override {
        return nullptr;
    }
    bool companions = false;
};

class ItemWidgets : public test::WidgetFixture {
protected:
    void SetUp() override {
        test::WidgetFixture::SetUp();
        // Each value equals its row number, and PictureSource depends on that: row 1 has the
        // image, row 2 the sub-source.
        src.add(&src.root, 0, "plain");
        src.add(&src.root, 1, "pictured");
        src.add(&src.root, 2, "menu");
        src.add(&src.root, 3, "-")->flags = ItemFlags::Separator;
        viewer.setSource(src);
    }
    // When reuse is accepted the same pointer comes back. Wrap the result in a unique_ptr only
    // when a new widget is expected, or it would be deleted twice.
    ZRWidget* build(int row, int column, ZRWidget* reuse, int& span) {
        return viewer.buildItemWidget(src.at({row}), column, reuse, span);
    }
    // Declared before the viewer, so it is destroyed after it and outlives the viewer's use of it.
    PictureSource src;
    Viewer viewer;
};

TEST_F(ItemWidgets, SeparatorRowsGetOneSpanningSeparator) {
    int span = 1;
    // Only column 0 of a separator row yields a widget; the other column stays without one.
    EXPECT_EQ(build(3, 1, nullptr, span), nullptr);
    std::unique_ptr<ZRWidget> sep(build(3, 0, nullptr, span));
    auto* s = typedCast<ZRSeparator>(sep.get());
    ASSERT_NE(s, nullptr);
    // The span is both input and output: it went in as 1 and came back as 0. That is why it is set
    // to 1 again before the next build.
    EXPECT_EQ(span, 0);
    EXPECT_EQ(s->getAxis(), LayoutAxis::Y);
    // The axis is fixed to Y on the separator itself, and with this setting off it is not taken
    // from the parent.
    EXPECT_FALSE(s->getUseParentAxis());
    span = 1;
    EXPECT_EQ(build(3, 0, sep.get(), span), sep.get()) << "a separator passed in is kept";
}

TEST_F(ItemWidgets, PlainRowsReuseTextAreasAndReplaceAnythingElse) {
    int span = 1;
    std::unique_ptr<ZRWidget> area(build(0, 0, nullptr, span));
    auto* text = typedCast<ZRTextArea>(area.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), qk::ImmutableString("plain"));
    EXPECT_FALSE(text->isTextSelectable());
    EXPECT_TRUE(text->getOverflowEllipsis());
    EXPECT_EQ(span, 1);
    // Changes the node without any notification. The next build must refresh the text of the
    // reused area, and area keeps owning it.
    src.root.children[0]->text = "renamed";
    EXPECT_EQ(build(0, 0, area.get(), span), area.get());
    EXPECT_EQ(text->getText(), qk::ImmutableString("renamed"));
    ZRCheckBox other;
    // A check box cannot show the row, so a new widget has to come back. It must not be the check
    // box itself, which lives on the stack and must not be deleted by fresh.
    std::unique_ptr<ZRWidget> fresh(build(0, 0, &other, span));
    EXPECT_NE(typedCast<ZRTextArea>(fresh.get()), nullptr);
}

TEST_F(ItemWidgets, ImagesAndSubSourcesGetTheSimpleLayoutWidget) {
    int span = 1;
    std::unique_ptr<ZRWidget> w(build(1, 0, nullptr, span));
    auto* simple = typedCast<ZRSimpleLayoutItemWidget>(w.get());
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(simple->getChildCount(), 2);
    EXPECT_EQ(simple->getChild(0), simple->getImageIcon());
    EXPECT_EQ(simple->getChild(1), simple->getLabel());
    EXPECT_EQ(simple->getImageIcon()->getIconClass(), ZRID(77));
    EXPECT_TRUE(simple->getIgnoreDirectInput());

    // Moving the widget from row 1 to row 2 drops the icon and adds the arrow. The count stays 2,
    // so the order of the children is what tells the two layouts apart.
    EXPECT_EQ(build(2, 0, w.get(), span), w.get()) << "reused for a row with a sub-source";
    ASSERT_EQ(simple->getChildCount(), 2) << "no image now, an arrow instead";
    EXPECT_EQ(simple->getChild(0), simple->getLabel());
    EXPECT_EQ(simple->getChild(1), simple->getArrowIcon());
    EXPECT_EQ(simple->getLabel()->getText(), qk::ImmutableString("menu"));
    // With an image, a text and the arrow asked for directly, all three parts show, in the order
    // icon, label, arrow.
    simple->update(5, qk::ImmutableString("all"), true);
    ASSERT_EQ(simple->getChildCount(), 3);
    EXPECT_EQ(simple->getChild(0), simple->getImageIcon());
    EXPECT_EQ(simple->getChild(2), simple->getArrowIcon());
}

TEST_F(ItemWidgets, EditorsFollowTheCellKindAndTheColumnRules) {
    // Stores the value in column 1 of row 0 and asks for an editor for that cell. The caller owns
    // the result: a temporary lives until the end of its statement, so an editor that is read
    // several times is kept in a variable.
    auto editorFor = [this](const ZRValue& value) {
        src.root.children[0]->cell1 = value;
        return std::unique_ptr<ZRWidget>(viewer.buildEditorWidget(src.at({0}), 1));
    };
    ZRValue text;
    text.setString(qk::ImmutableString("x"));
    // Has to run before the capability is switched on, as the same value gets an edit field
    // afterwards.
    EXPECT_EQ(editorFor(text), nullptr) << "no editing capability";
    src.capabilities = ItemSource::Editing;
    ZRValue number;
    number.setDouble(1.5);
    ZRValue flag;
    flag.setBool(true);
    ZRValue count;
    count.setInt(7);
    ZRValue colour;
    colour.setColor(qk::Color{0xFF00FF00});
    // From here on the kind of the stored value picks the editor: text an edit field, a double a
    // number edit, a bool a check box, a colour a colour button. Each editor that is read back
    // already holds the cell's value.
    EXPECT_NE(typedCast<ZREditField>(editorFor(text).get()), nullptr);
    auto dbl = editorFor(number);
    ASSERT_NE(typedCast<ZRNumberEditFloat>(dbl.get()), nullptr);
    EXPECT_FALSE(typedCast<ZRNumberEditFloat>(dbl.get())->getDraggable());
    EXPECT_DOUBLE_EQ(dbl->getValueDouble(), 1.5);
    auto box = editorFor(flag);
    ASSERT_NE(typedCast<ZRCheckBox>(box.get()), nullptr);
    EXPECT_EQ(box->getValue(), 1);
    EXPECT_EQ(editorFor(count)->getValue(), 7);
    auto swatch = editorFor(colour);
    ASSERT_NE(typedCast<ZRColorButton>(swatch.get()), nullptr);
    EXPECT_EQ(typedCast<ZRColorButton>(swatch.get())->getColor().value, 0xFF00FF00u);

    // Either flag alone is enough to refuse an editor, so they are tried one at a time.
    for (uint32_t flags : {uint32_t(ColumnParameters::ReadOnly), uint32_t(ColumnParameters::Hidden)}) {
        src.columnFlags = flags;
        EXPECT_EQ(editorFor(text), nullptr) << flags;
    }
    // Cleared first, so that the refusal below can only come from the row's Disabled flag.
    src.columnFlags = 0;
    src.root.children[0]->flags = ItemFlags::Disabled;
    EXPECT_EQ(editorFor(text), nullptr);
    src.root.children[0]->flags = 0;

    PassingBuilder builder;
    // The builder returns null for editors, and the text cell still gets one from the source.
    viewer.setSource(&src, &builder);
    EXPECT_NE(editorFor(text), nullptr) << "a builder without an editor leaves it to the source";
    EXPECT_FALSE(viewer.hasRowCompanions());
    builder.companions = true;
    EXPECT_TRUE(viewer.hasRowCompanions());
}

TEST_F(ItemWidgets, CommittingConvertsByTheCellKind) {
    ZREditField field;
    field.setText(qk::ImmutableString("42"));
    struct Case {
        ZRValue::Type kind;
        const char* text;
        bool stored;
        ZRValue::Type storedKind;
    };
    // The text is converted to the kind the cell already has. "4x2" is not a number and the twenty
    // nines exceed the largest 64-bit value, 18446744073709551615, so both commits return false
    // and the cell stays Uint64.
    const Case cases[] = {
        {ZRValue::Uint64, "42", true, ZRValue::Uint64},
        {ZRValue::String, "42", true, ZRValue::String},
        {ZRValue::Uint64, "4x2", false, ZRValue::Uint64},
        {ZRValue::Uint64, "99999999999999999999", false, ZRValue::Uint64},
    };
    for (const Case& c : cases) {
        ZRValue start;
        // The start values 1 and "old" differ from "42", so finding "42" afterwards proves that
        // the commit wrote the cell.
        if (c.kind == ZRValue::Uint64) start.setUint64(1);
        else start.setString(qk::ImmutableString("old"));
        src.root.children[0]->cell1 = start;
        field.setText(qk::ImmutableString(c.text));
        EXPECT_EQ(viewer.commitEditorValue(src.at({0}), 1, &field), c.stored) << c.text;
        const ZRValue now = src.root.children[0]->cell1;
        EXPECT_EQ(now.getType(), c.storedKind) << c.text;
        if (c.stored) {
            EXPECT_EQ(now.getAsString(), qk::ImmutableString("42")) << c.text;
        }
    }
    ZRCheckBox box;
    box.setValue(1);
    // The cell holds a string, yet committing a check box turns it into a Bool: here the editor
    // decides the kind, unlike with the edit field above.
    src.root.children[0]->cell1.setString(qk::ImmutableString("any"));
    EXPECT_TRUE(viewer.commitEditorValue(src.at({0}), 1, &box));
    EXPECT_EQ(src.root.children[0]->cell1.getType(), ZRValue::Bool);
    // A commit without an editor returns false.
    EXPECT_FALSE(viewer.commitEditorValue(src.at({0}), 1, nullptr));
    EXPECT_FALSE(viewer.commitEditorValue(src.at({0}), 0, &box)) << "the source refuses column 0";
}

} // namespace
} // namespace zr
