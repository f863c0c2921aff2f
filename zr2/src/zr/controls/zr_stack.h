#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A plain box that CSS styles; no behaviour of its own.
class ZRBox : public ZRWidget {
    ZR_TYPED_OBJECT(ZRBox, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRBox"; }
};

// Lays every child over its whole padding rectangle.
class ZRStack : public ZRWidget {
    ZR_TYPED_OBJECT(ZRStack, ZRWidget)

public:
    ZRStack() { setGravity(Gravity::All); }

    void validateLayout();
    void onProcess(const ProcessProps& props) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    // The stack places its children itself.
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

private:
    void placeChildren();
    bool layoutDirty = false;
};

} // namespace zr
