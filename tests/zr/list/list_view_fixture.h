#pragma once

#include "../model/tree_source.h"
#include "support/runtime_fixture.h"
#include "zr/list/zr_list_view.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_event.h"
#include "support/cells_only_builder.h"

#include <optional>
#include <string>
#include <vector>

namespace zr::test {

// A cell of a fixed size that shows its item's text.
class FixedCell : public ZRWidget {
    ZR_TYPED_OBJECT(FixedCell, ZRWidget)

public:
    explicit FixedCell(qk::ImmutableString text) : text(std::move(text)) {}
    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        PreferredSize s;
        s.minWidth = 10, s.prefWidth = 100, s.maxWidth = 10000;
        s.minHeight = s.prefHeight = s.maxHeight = 20;
        return s;
    }
    qk::ImmutableString getText() const override { return text; }
    void setText(const qk::ImmutableString& t) override { text = t; }
    qk::ImmutableString text;
};

// Builds fixed 20-pixel cells, so row positions are known without fonts.
class FixedCellBuilder : public zr::test::CellsOnlyBuilder {
public:
    ZRWidget* createItemWidget(ItemSource* source, const ItemIndex& index, int column, ZRWidget* reuse,
                               ItemSourceViewer*, int&) override {
        const qk::ImmutableString text = source->getString(index, column);
        if (auto* cell = typedCast<FixedCell>(reuse)) {
            cell->setText(text);
            return cell;
        }
        return new FixedCell(text);
    }
};

// A list view of 300 by 200 over a small tree source in a current context,
// animations blocked so expansion shows at once.
class ListViewFixture : public RuntimeFixture {
public:
    void SetUp() override {
        RuntimeFixture::SetUp();
        blocker.emplace(true);
        root = new ZRWidget();
        root->setRect(0, 0, 400, 300);
        view = new ZRListView();
        view->setRect(0, 0, 300, 200);
        root->addChildRelative(view, WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        delete root;
        view = nullptr;
        blocker.reset();
        RuntimeFixture::TearDown();
    }

    // Rows 0..n-1 at the top, with `kids` children under each of the first
    // `parents` rows.
    void build(int n, int parents = 0, int kids = 0) {
        for (int i = 0; i < n; ++i) {
            TreeSource::Node* p = src.add(&src.root, i * 10);
            if (i < parents)
                for (int k = 0; k < kids; ++k) src.add(p, i * 10 + k + 1);
        }
    }
    void attach(bool tree = false) {
        view->setIsTree(tree);
        view->setSource(&src, &cells);
        settle();
    }
    // A frame's processing, which lays the rows out.
    void settle() {
        view->validateList();
        for (int i = 0; i < 3; ++i) root->invokeProcess();
    }
    static std::string cellText(ZRSubtreeLayout* s) {
        ZRFirstColumnItemWrapper* w = s->getWrapper();
        ZRWidget* cell = w->getLastChild();
        if (cell == nullptr || cell == w->getExpandButton()) return "<none>";
        return std::string(cell->getText().view());
    }
    // Compares the subtrees under layout with the source's children of
    // parent, recursing where children were built. Empty when they match.
    std::string compare(ZRWidget* layout, const ItemIndex& parent, int depth = 0) {
        std::string problems;
        int row = 0;
        for (ZRWidget* w = layout->getFirstChild(); w != nullptr; w = w->getNextSibling(), ++row) {
            auto* s = typedCast<ZRSubtreeLayout>(w);
            const ItemIndex want = src.getIndexChild(row, parent);
            if (s == nullptr) return problems + "not a subtree at row " + std::to_string(row) + "\n";
            if (!(s->index == want)) problems += "row " + std::to_string(row) + " shows the wrong item\n";
            if (s->getLevel() != depth) problems += "row " + std::to_string(row) + " has the wrong level\n";
            const std::string text(src.getString(want, 0).view());
            if (cellText(s) != text) problems += "row " + std::to_string(row) + " reads " + cellText(s) + " not " + text + "\n";
            if (s->getChildrenCreated()) problems += compare(s->getContent(), want, depth + 1);
        }
        if (row != src.getNumChildren(parent))
            problems += "has " + std::to_string(row) + " rows for " + std::to_string(src.getNumChildren(parent)) + " items\n";
        return problems;
    }
    std::string compareAll() { return compare(view->getRowLayout(), src.getRootIndex()); }
    // Where a row is inside the scrolled view, in view pixels.
    qk::RectT<int> rowInView(ZRSubtreeLayout* s) {
        const qk::RectT<int> r = s->getRow()->getRectInAncestor(view->getRowLayout(), false);
        return {r.x, r.y - int(view->getScrollInfo().y.position), r.w, r.h};
    }
    int viewHeight() { return view->getRowLayout()->getParent()->getRect().h; }

    ZRSubtreeLayout* subtree(std::initializer_list<int> path) { return view->getSubtreeWidget(src.at(path), true); }
    ItemIndex focus() { return view->getSelection().focusIndex.get(); }
    bool selected(std::initializer_list<int> path) { return view->isSelected(src.at(path)); }
    bool key(Key k, ModifierKeys modifiers = 0) {
        WidgetEvent e(EventType::KeyDown);
        e.target = view;
        e.key = k;
        e.modifierKeys = modifiers;
        return view->invokeEvent(e);
    }
    // A press and release on the row of a subtree, as the pointer gives them.
    void clickRow(ZRSubtreeLayout* s, ModifierKeys modifiers = 0) {
        ZRListRow* row = s->getRow();
        const qk::Vec2T<int> p = row->convertToRoot(qk::Vec2T<int>{row->getRect().w - 2, row->getRect().h / 2});
        ZRWidget::invokeMouseDown(root, p, MouseButton::Left, 1, modifiers, false);
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, modifiers, false);
    }

    FixedCellBuilder cells;
    TreeSource src;
    ZRWidget* root = nullptr;
    ZRListView* view = nullptr;
    std::optional<AnimationBlocker> blocker;
};

} // namespace zr::test
