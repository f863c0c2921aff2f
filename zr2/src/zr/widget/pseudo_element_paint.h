#pragma once

#include "qk/math/rect.h"

#include <cstdint>

namespace zr {

class DrawList;
class ZRWidget;
struct PaintProps;
namespace css {
struct ComputedStyle;
struct StyleTable;
} // namespace css

// The ::before and ::after boxes of one widget paint. Their z-index picks
// a slot: below zero under the content, zero over the content and under
// the children, above zero over everything. Inside a slot, smaller z-index
// values go first; equal ones keep ::before ahead of ::after.
class PseudoElementPaint {
public:
    enum class Slot : uint8_t { BeforeContent, AfterContent, AfterChildren };

    static Slot slotOf(int zIndex);
    // The ::before box lies at the left padding, as wide as its style says
    // (12 units without a width), unless it is out of flow; the ::after box
    // covers the widget. Styles without content paint nothing.
    PseudoElementPaint(const css::ComputedStyle* before, const css::ComputedStyle* after, qk::Vec2T<int> size,
                       int paddingLeft, float scale);

    bool empty() const { return boxes[0].style == nullptr && boxes[1].style == nullptr; }
    void paint(ZRWidget& widget, DrawList* list, Slot slot, const css::ComputedStyle* own,
               const PaintProps& props, void* fragments, float scale) const;

private:
    struct Box {
        const css::ComputedStyle* style = nullptr;
        qk::RectT<int> rect;
    };
    Box boxes[2];
};

// The ::before (target 1) or ::after (target 2) style of a table for a
// state; null without one.
const css::ComputedStyle* pseudoStyleFor(const css::StyleTable* table, int target, uint32_t state);

} // namespace zr
