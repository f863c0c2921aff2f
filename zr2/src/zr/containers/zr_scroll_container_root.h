#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The parent that holds scrolled content: it shifts its children by the
// owning container's position and leaves their placement to the container.
class ZRScrollContainerRoot : public ZRWidget {
    ZR_TYPED_OBJECT(ZRScrollContainerRoot, ZRWidget)

public:
    explicit ZRScrollContainerRoot(const ScrollInfo& info);

    // A locked axis keeps its children in place (a header locks y).
    void setLockX(bool on) { lockX = on ? 1 : 0; }
    void setLockY(bool on) { lockY = on ? 1 : 0; }

    qk::Vec2T<int> getChildTranslation() const override;
    void onResized(qk::Vec2T<int>) override {}
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    // Clips to the padding rectangle when the content scrolls, with room
    // to spare at the edges it sits against, and fills overscroll gaps.
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

private:
    const ScrollInfo& scrollInfo;
    uint8_t lockX = 0;
    uint8_t lockY = 0;
};

} // namespace zr
