/*
 * Places the analyzers and the panels floating over them whenever the stage is resized or place is
 * called. Panels are worked out in stage coordinates and shifted into their container's at the
 * end, the container being either the stage itself or the card layer. With an attached card layer
 * the panels may use the whole area of that layer's parent, otherwise only the stage's padding
 * rectangle. Panel sizes come from their preferred size, cut to the room between the margins.
 */
#include "zraudio/widgets/analyzer_stage.h"

#include "zr/graphics/font/font.h"
#include "zraudio/widgets/analyzer_card.h"
#include "zraudio/widgets/analyzer_card_layer.h"
#include "zraudio/widgets/analyzer_overlay.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr int kMaxConstraint = 30000;

// Where the panels may go: the area in stage coordinates, the offset from
// stage to container coordinates, and the stage's padding rectangle.
struct PlacingArea {
    qk::RectT<int> area, padding;
    qk::Vec2T<int> offset;
    int margin = 0;
    bool floating = false;

    int roomW() const { return std::max(area.w - 2 * margin, 0); }
    int roomH() const { return std::max(area.h - 2 * margin, 0); }
    SizeConstraints constraint() const {
        // The cap keeps the narrowing to 16 bits from wrapping for very large areas.
        return {uint16_t(std::min(roomW(), kMaxConstraint)), uint16_t(std::min(roomH(), kMaxConstraint))};
    }
    // Kept inside the area's margins; the near edge wins for a large panel.
    qk::RectT<int> clamped(int x, int y, int w, int h) const {
        // The order matters: in an area 400 wide with margin 8, a width of 500 first gives -108,
        // and the outer max then brings x back to 8.
        x = std::max(area.x + margin, std::min(x, area.x + area.w - margin - w));
        y = std::max(area.y + margin, std::min(y, area.y + area.h - margin - h));
        return {x + offset.x, y + offset.y, w, h};
    }
};

qk::RectT<int> placeCard(ZRAnalyzerCard& card, const PlacingArea& a) {
    const PreferredSize p = card.getPreferredSize(a.constraint());
    // Keeps the height the card asked for, before it is cut to the room available.
    card.lastMeasuredHeight = p.prefHeight;
    const int w = std::min(p.prefWidth, a.roomW()), h = std::min(p.prefHeight, a.roomH());
    return a.clamped(a.padding.x + (a.padding.w - w) / 2, a.padding.y + (a.padding.h - h) / 2, w, h);
}

qk::RectT<int> placeOverlay(ZRAnalyzerOverlay& overlay, const PlacingArea& a, int stageTop) {
    // The layout is invalidated first so that the size is worked out for this constraint and the
    // chips now visible.
    overlay.invalidateLayout(2);
    const PreferredSize p = overlay.getPreferredSize(a.constraint());
    const int w = std::min(p.prefWidth, a.roomW()), h = std::min(p.prefHeight, a.roomH());
    int y = a.padding.y + a.margin;
    if (a.floating && y + h > a.area.y + a.area.h - a.margin) {
        // Open upwards, ending a margin above the view, when there is room.
        const int up = -stageTop - h - a.margin;
        if (up >= a.area.y + a.margin) y = up;
    }
    return a.clamped(a.padding.x + a.padding.w - w - a.margin, y, w, h);
}

} // namespace

// Defined here, where the card layer's type is complete; the header only declares it.
ZRAnalyzerStage::~ZRAnalyzerStage() = default;

void ZRAnalyzerStage::place() {
    PlacingArea a;
    a.padding = getPaddingRect();
    if (FontPtr font = getFont()) a.margin = int(std::ceil(0.5 * font->spec.getSize()));
    ZRWidget* container = this;
    ZRAnalyzerCardLayer* layer = cardLayer.get();
    if (layer != nullptr && layer->getParent() != nullptr) {
        const qk::RectT<int>& outer = layer->getParent()->getRect();
        layer->setRect(0, 0, outer.w, outer.h);
        a.offset = convertToRoot(qk::Vec2T<int>{0, 0});
        layer->stagePosition = a.offset;
        layer->rootSize = {outer.w, outer.h};
        // The parent's rectangle seen from the stage: with the stage at (100, 40) in an 800 by 600
        // root, the area starts at (-100, -40). This takes the layer's parent to be the root.
        a.area = {-a.offset.x, -a.offset.y, outer.w, outer.h};
        a.floating = true;
        container = layer;
    } else {
        a.area = a.padding;
    }
    // Layers are left out here, because the second loop gives them their own rectangles.
    for (ZRWidget* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (typedCast<ZRAnalyzerLayer>(child) == nullptr) child->setRect(a.padding);
    for (ZRWidget* child = container->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (auto* card = typedCast<ZRAnalyzerCard>(child)) card->setRect(placeCard(*card, a));
        else if (auto* overlay = typedCast<ZRAnalyzerOverlay>(child))
            overlay->setRect(placeOverlay(*overlay, a, getRect().y));
        else if (typedCast<ZRAnalyzerLayer>(child) != nullptr)
            child->setRect(a.padding.x + a.offset.x, a.padding.y + a.offset.y, a.padding.w, a.padding.h);
    }
}

void ZRAnalyzerStage::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    place();
}

PreferredSize ZRAnalyzerStage::onCalculatePreferredContentSize(SizeConstraints) {
    // The stage asks for no room of its own, whatever its children or the constraints are.
    return PreferredSize{};
}

} // namespace zr
