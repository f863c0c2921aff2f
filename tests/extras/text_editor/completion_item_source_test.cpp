/*
 * Checks how completion items become list rows with an icon, a label and a detail text. An item's
 * kind is turned into an id that doubles as the icon's style class, and the row builder looks this
 * id up again when it fills a row. Rows can be handed back for reuse, so the tests also check that
 * nothing of the previous item remains.
 */
#include "text_editor/completion_item_source.h"

#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/text/zr_text_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zr::test {
namespace {

CompletionItem item(const char* label, CompletionItemKind kind, const char* detail = "") {
    CompletionItem it;
    it.label = qk::ImmutableString(label);
    it.detail = qk::ImmutableString(detail);
    it.kind = kind;
    return it;
}

TEST(CompletionItemSource, KindsMapToTheirIconClassesAndUnknownKindsToText) {
    struct Case {
        int kind;
        const char* cls;
    } const cases[] = {
        {0, "completion-text"},   {1, "completion-keyword"},     {4, "completion-enummember"},
        {7, "completion-color"},  {11, "completion-constant"},   {12, "completion-text"},
        {255, "completion-text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ZRID id = completionKindId(CompletionItemKind(c.kind));
        EXPECT_EQ(id, makeZRID(c.cls));
        EXPECT_EQ(completionKindClass(id), id);
    }
    // The lookup accepts kind classes only. The class that the row icons share looks similar but
    // names no kind, so it gives 0, as does the id 0.
    EXPECT_EQ(completionKindClass(makeZRID("completion-icon")), 0u);
    EXPECT_EQ(completionKindClass(0), 0u);
}

TEST(CompletionItemSource, RowsShowIconLabelAndDetailAndAReusedRowChangesItsKind) {
    CompletionItemSource source;
    CompletionRowStyle style;
    style.rowHeight = 30;
    // Sizes in the style are design pixels. The converter goes from 96 to 192 dpi, so a height of
    // 30 becomes 30 * 96 / 192 = 15 in the layout.
    source.setRowStyle(style, qk::DimensionConverter{96, 192});
    source.addRow(item("color", CompletionItemKind::Property, "css"));
    source.addRow(item("red", CompletionItemKind::Color));
    StringItem* odd = new StringItem(qk::ImmutableString("odd"), 0);
    // An item added directly can carry any image id, unlike one made from a kind, which falls back
    // to text.
    odd->image = makeZRID("no-such-kind");
    source.addStringItem(odd, true);
    const ItemIndex root = source.getRootIndex();
    int span = 1;
    // Rows have a single column, so column 1 gets no widget, and neither does an invalid index.
    EXPECT_EQ(source.createItemWidget(source.getIndexChild(0, root), 1, nullptr, nullptr, span), nullptr);
    EXPECT_EQ(source.createItemWidget(ItemIndex::kInvalidIndex, 0, nullptr, nullptr, span), nullptr);

    // The test owns the row. The later calls pass it in as a plain pointer and get the same one
    // back, so it must not be wrapped a second time.
    std::unique_ptr<ZRWidget> row(source.createItemWidget(source.getIndexChild(0, root), 0, nullptr, nullptr, span));
    auto* box = typedCast<ZRBoxLayout>(row.get());
    ASSERT_NE(box, nullptr);
    auto* icon = box->findWidget<ZRIcon>(CompletionItemSource::kIconId);
    auto* label = box->findWidget<ZRTextArea>(CompletionItemSource::kLabelId);
    auto* detail = box->findWidget<ZRLabel>(CompletionItemSource::kDetailId);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(label->getText().toString(), "color");
    EXPECT_EQ(detail->getText().toString(), "css");
    EXPECT_TRUE(icon->getCSSNode().hasClass(makeZRID("completion-property")));
    EXPECT_TRUE(icon->getCSSNode().hasClass(makeZRID("completion-icon")));
    ASSERT_NE(box->getLayoutParams(), nullptr);
    EXPECT_EQ(box->getLayoutParams()->getHeight(), 15) << "30 px at twice the design density";

    // The row is refilled in place, so the child pointers found above stay usable. The old kind
    // class must be removed, or the icon would match two kinds at once.
    EXPECT_EQ(source.createItemWidget(source.getIndexChild(1, root), 0, row.get(), nullptr, span), row.get());
    EXPECT_FALSE(icon->getCSSNode().hasClass(makeZRID("completion-property")));
    EXPECT_TRUE(icon->getCSSNode().hasClass(makeZRID("completion-color")));
    EXPECT_EQ(icon->getVisibility(), Visibility::Visible);
    EXPECT_EQ(label->getText().toString(), "red");
    // This item has no detail, so the text must be cleared, or "css" from the previous item would
    // still show.
    EXPECT_EQ(detail->getText().toString(), "");

    source.createItemWidget(source.getIndexChild(2, root), 0, row.get(), nullptr, span);
    EXPECT_EQ(icon->getVisibility(), Visibility::Gone) << "an image id that names no kind";
    EXPECT_FALSE(icon->getCSSNode().hasClass(makeZRID("completion-color")));
}

} // namespace
} // namespace zr::test
