#include "zr/tree/tree_drag_row_image.h"

#include "zr/tree/zr_tree_view.h"

#include <cmath>
#include <string>

namespace zr {

ZRTreeDragRowImage::ZRTreeDragRowImage() {
    setIgnoreInput(true);
    setNoInputToChildren(true);
    addChildRelative(&row, WidgetZRel::Before, nullptr);
}

ZRTreeDragRowImage::~ZRTreeDragRowImage() {
    row.deleteAllChildren();
    removeChild(&row);
}

void ZRTreeDragRowImage::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    row.setRect(0, 0, rect.w, rect.h);
    if (countLabel == nullptr) return;
    const PreferredSize pref = countLabel->getPreferredSize(SizeConstraints{});
    const int h = std::min(pref.prefHeight, rect.h);
    countLabel->setRect(rect.w - pref.prefWidth, (rect.h - h) / 2, pref.prefWidth, h);
}

ZRTreeDragRowImage* ZRTreeView::createRowDragImage(const ItemIndex& index, int count, qk::Vec2T<int>& offset) {
    ZRVirtualTreeRow* pressed = getRowWidget(index);
    if (pressed == nullptr || getSource() == nullptr) return nullptr;
    ZRVirtualTreeInnerRow& inner = pressed->getInnerRow();
    const qk::RectT<int> r = inner.getRect();
    if (r.w == 0 || r.h == 0) return nullptr;
    auto* image = new ZRTreeDragRowImage();
    if (dragImageClass != 0) image->addCSSClass(dragImageClass);
    updateItemRowWidget(1, index, &image->row);
    image->row.setState(WidgetState::Selected, inner.hasState(WidgetState::Selected));
    int column = 0;
    for (ZRWidget* c = inner.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c == &pressed->getExpander() || pressed->isCompanionTarget(c)) continue;
        int span = 1;
        ZRWidget* cell = buildItemWidget(index, column, nullptr, span);
        if (cell == nullptr) break;
        image->row.addChildRelative(cell, WidgetZRel::After, image->row.getLastChild());
        cell->setRect(c->getRect());
        column += std::max(span, 1);
    }
    if (count > 1) {
        image->countLabel = new ZRLabel();
        image->countLabel->addCSSClass(makeZRID("badge"));
        // Appending keeps GCC 12's -O3 -Wrestrict false positive on "literal" + string away.
        std::string badge = "+";
        badge += std::to_string(count - 1);
        image->countLabel->setText(qk::ImmutableString(badge));
        image->addChildRelative(image->countLabel, WidgetZRel::After, image->getLastChild());
    }
    // Layout sizes are design units: the row's pixels over the UI scale.
    const float scale = uiScale > 0 ? uiScale : 1.0f;
    LayoutParams lp;
    lp.setWidth(int(std::lround(float(r.w) / scale)));
    lp.setHeight(int(std::lround(float(r.h) / scale)));
    image->setLayoutParams(lp);
    const qk::Vec2T<int> topLeft = inner.convertToRoot(qk::Vec2T<int>{0, 0});
    const qk::Vec2T<int> press = getMouseDownRootPos();
    offset = {topLeft.x - press.x, topLeft.y - press.y};
    return image;
}

} // namespace zr
