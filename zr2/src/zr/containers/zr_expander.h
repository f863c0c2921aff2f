#pragma once

#include "zr/containers/zr_expander_header.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// A section that folds away: a header button stacked with a toggle
// container. A click on the header shows or hides the container's content;
// children given in a resource end up inside the container.
class ZRExpander : public ZRWidget {
    ZR_TYPED_OBJECT(ZRExpander, ZRWidget)

public:
    ZRExpander();
    ~ZRExpander() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRExpander"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }

    void setValue(int v) override;
    int getValue() const override { return container.getValue(); }
    void setText(const qk::ImmutableString& text) override { header.setText(text); }
    qk::ImmutableString getText() const override { return header.getText(); }
    void setAxis(LayoutAxis axis) override;
    LayoutAxis getAxis() const override { return layout.getAxis(); }
    void setReverseLayoutOrder(bool on);
    bool getReverseLayoutOrder() const { return layout.getReverseLayoutOrder(); }
    void setMoveContent(bool on);
    bool getMoveContent() const { return moveContent; }
    void setEasing(qk::Easing e) { container.setEasing(e); }
    qk::Easing getEasing() const { return container.getEasing(); }
    void setAnimationDuration(float seconds) { container.setAnimationDuration(seconds); }
    float getAnimationDuration() const { return container.getAnimationDuration(); }

    ZRBoxLayout& getLayout() { return layout; }
    ZRExpanderHeader& getHeader() { return header; }
    ZRToggleContainer& getContainer() { return container; }

    ZRWidget* getContentRoot() override { return &container; }
    // Deletes the content; the expander's own parts stay.
    void deleteAllChildren() override;
    bool onEvent(const WidgetEvent& event) override;
    void onProcessAfterChildren() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;

private:
    // The container slides from the side the header is on when the content
    // moves with it, and from the far side when it is uncovered in place.
    void updateToggle();

    ZRBoxLayout layout;
    ZRExpanderHeader header;
    ZRToggleContainer container;
    bool moveContent = true;
};

} // namespace zr
