#pragma once

#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// Base of the containers that place their children in a layout pass of
// their own (grid, flex box). The pass runs from onProcess while the layout
// is marked invalid; each child keeps its settings packed into its 64-bit
// parent-layout value.
class ZRLayoutContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLayoutContainer, ZRWidget)

public:
    ~ZRLayoutContainer() override;

    bool isLayoutInvalid() const { return (settings & kLayoutInvalid) != 0; }
    // Places the children when the layout is invalid, measuring them under
    // `constraints` (the container's own size).
    void validateLayout(SizeConstraints constraints);

    static void setItemData(ZRWidget* child, uint64_t data) { child->getLayoutData().setUint64(data); }

    void onProcess(const ProcessProps& props) override;
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onChildRemove(ZRWidget* child, InvokeInfo info) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onUIScaleChanged(float scale) override;
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

protected:
    // `defaultItemData`: what a child is given when it is added.
    explicit ZRLayoutContainer(uint64_t defaultItemData);

    // The pass itself; the invalid mark is already cleared.
    virtual void layoutChildren(SizeConstraints constraints) = 0;

    // Fields of the settings word above the invalid bit; setting a new value
    // invalidates the layout.
    int field(int shift, int bits) const { return (settings >> shift) & ((1 << bits) - 1); }
    void setField(int shift, int bits, int value);
    // Gaps are design units stored in 16 bits (higher bits are dropped).
    void setGap(int16_t& gap, int value);
    int scaledGap(int gap) const;

    // The child's packed data, or `fallback` while it holds none.
    static uint64_t itemData(ZRWidget* child, uint64_t fallback);
    // Writes one field of the child's data and invalidates its parent.
    static void setItemBits(ZRWidget* child, uint64_t fallback, int shift, int bits, int64_t value);

private:
    static constexpr uint16_t kLayoutInvalid = 1;

    uint16_t settings = kLayoutInvalid;
    uint64_t defaultItemData;
};

} // namespace zr
