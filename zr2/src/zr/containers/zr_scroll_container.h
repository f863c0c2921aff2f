#pragma once

#include "zr/containers/zr_scroll_container_base.h"

namespace zr {

// A scroll container with one content widget: the first child of its
// scroll root.
class ZRScrollContainer : public ZRScrollContainerBase {
    ZR_TYPED_OBJECT(ZRScrollContainer, ZRScrollContainerBase)

public:
    ZRScrollContainer();
    ~ZRScrollContainer() override;

    std::string_view cssTypeName() const override { return "ZRScrollContainer"; }

    // Sets the content, replacing (and deleting) an earlier one.
    void setContent(ZRWidget* content);
    ZRWidget* getContent() const { return root.getFirstChild(); }

    bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                       qk::Vec2T<int>& maxViewport) override;
    void setContentRect(const qk::RectT<int>& r) override;
    qk::Vec2T<int> getContentSize() override;

    // Called by the scroll root before the content paints; subclasses paint
    // backgrounds under the content here.
    virtual void onPaintRoot(DrawList*, const PaintProps&, const qk::RectT<int>&) {}

private:
    ZRScrollContainerRoot root;
};

} // namespace zr
