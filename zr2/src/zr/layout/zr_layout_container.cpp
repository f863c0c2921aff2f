/*
 * Shared base for containers that place their own children. Setters, child changes and resizing
 * mark the layout invalid, and onProcess then runs layoutChildren once for all changes so far.
 * Per-child settings live as a 64-bit value in the child's layout data, set to the default on
 * adding and cleared on removal.
 */
#include "zr/layout/zr_layout_container.h"

#include "zr/layout/item_data_bits.h"
#include "zr/layout/layout_stats.h"

#include <algorithm>
#include <cmath>

namespace zr {

ZRLayoutContainer::ZRLayoutContainer(uint64_t defaultData) : defaultItemData(defaultData) {
    setGravity(Gravity::All);
}

ZRLayoutContainer::~ZRLayoutContainer() = default;

void ZRLayoutContainer::validateLayout(SizeConstraints constraints) {
    if (!isLayoutInvalid())
        return;
    // Cleared before the pass so that an invalidation raised during layoutChildren survives to the
    // next one.
    settings &= uint16_t(~kLayoutInvalid);
    ++LayoutStats::ms_passes;
    layoutChildren(constraints);
}

void ZRLayoutContainer::onProcess(const ProcessProps&) {
    const auto clampSize = [](int v) { return uint16_t(std::clamp(v, 0, int(SizeConstraints::kNone))); };
    validateLayout({clampSize(rect.w), clampSize(rect.h)});
}

void ZRLayoutContainer::setField(int shift, int bits, int value) {
    // Only the field's own bits are compared and replaced; with shift 3 and 3 bits, the mask 7
    // covers bits 3 to 5.
    const int mask = (1 << bits) - 1;
    if (field(shift, bits) == (value & mask))
        return;
    settings = uint16_t((settings & ~(mask << shift)) | ((value & mask) << shift));
    invalidateLayout(3, true);
}

void ZRLayoutContainer::setGap(int16_t& gap, int value) {
    if (value == gap)
        return;
    gap = int16_t(uint16_t(value));
    invalidateLayout(3, true);
}

// Halves round away from zero: a gap of 5 at scale 1.5 gives 8.
int ZRLayoutContainer::scaledGap(int gap) const { return int(std::lround(float(gap) * uiScale)); }

uint64_t ZRLayoutContainer::itemData(ZRWidget* child, uint64_t fallback) {
    const ZRValue& value = child->getLayoutData();
    return value.getType() == ZRValue::Uint64 ? value.getUint64() : fallback;
}

void ZRLayoutContainer::setItemBits(ZRWidget* child, uint64_t fallback, int shift, int bits, int64_t value) {
    setItemData(child, withBits(itemData(child, fallback), shift, bits, value));
    // The parent does the placing, so it is the one to lay out again; a detached child only stores
    // the value.
    if (ZRWidget* parent = child->getParent())
        parent->invalidateLayout(3, true);
}

void ZRLayoutContainer::onChildAdded(ZRWidget* child, InvokeInfo) {
    setItemData(child, defaultItemData);
    invalidateLayout(3, true);
}

void ZRLayoutContainer::onChildRemove(ZRWidget* child, InvokeInfo) {
    child->getLayoutData().setNull();
    invalidateLayout(3, true);
}

// Children are placed by the layout pass, not moved by their gravity.
void ZRLayoutContainer::onResized(qk::Vec2T<int>) { settings |= kLayoutInvalid; }

LayoutInvalidation ZRLayoutContainer::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1)
        settings |= kLayoutInvalid;
    return ZRWidget::onInvalidateLayout(level);
}

void ZRLayoutContainer::onUIScaleChanged(float scale) {
    ZRWidget::onUIScaleChanged(scale);
    settings |= kLayoutInvalid;
}

} // namespace zr
