#pragma once

#include "zr/containers/popup_alignment.h"
#include "zr/controls/text_enums.h"
#include "zr/controls/zr_button.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

class ZRTabContainer;

// A tab of a tab container's bar: measures within the container's minimum
// and maximum tab widths, and grows in or collapses out of its slot.
class ZRTabButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRTabButton, ZRButton)

public:
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;
    // Presses, moves, releases and clicks go to the container first, which
    // selects and drags tabs.
    bool onEvent(const WidgetEvent& event) override;
};

// The bar of a tab container: one toggle group of tab buttons, a text
// alignment and direction they all take, and the insertion marker of a tab
// drag painted over the buttons.
class ZRTabButtonLayout : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRTabButtonLayout, ZRBoxLayout)

public:
    ZRTabButtonLayout();

    std::string_view cssTypeName() const override { return "ZRTabButtonLayout"; }

    ZRTabContainer* getTabContainer() const;
    // The container's edge; top without a container.
    Align getAlignment() const;

    void setTextDirection(TextDirection direction);
    TextDirection getTextDirection() const { return textDirection; }
    void setTextAlign(TextAlign align) override;
    TextAlign getTextAlign() const override { return textAlign; }

    // Counting only live ZRButtons of the "tab" group.
    ZRButton* getTabButtonAtIndex(int index) const;
    int getTabIndexOfButton(const ZRButton* button) const;
    int getNumTabButtons() const;
    static bool isTabButton(const ZRWidget* widget);

    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onPaddingRectChanged(const qk::RectT<int>& old) override { ZRBoxLayout::onPaddingRectChanged(old); }

    // The marker's rectangle in bar coordinates before scrolling, for a slot
    // (placeholder skipped); empty when there is nothing to mark.
    qk::RectT<int> markerRect(int slot, const ZRWidget* skip) const;
    static int markerThickness(float uiScale);

private:
    TextAlign textAlign = TextAlign::Undefined;
    TextDirection textDirection = TextDirection::Horizontal;
};

} // namespace zr
