#pragma once

#include "resource_editor/content_container.h"
#include "resource_editor/res_edit_window_base.h"
#include "zr/animation/touch_gesture_decoder.h"

namespace zr {

class ZRButton;
class ZRComboBox;
class ZRGridScrollContainer;
class ZRNumberEditDropdown;

// The "Design" pane: the live widgets of the edited resource on a zoomable,
// gridded surface where they are picked with the pointer, moved and resized
// with the handles, or nudged with Ctrl+arrow keys.
class WindowDesigner : public ResEditWindowBase {
    ZR_TYPED_OBJECT(WindowDesigner, ResEditWindowBase)

public:
    explicit WindowDesigner(ResourceEditorData& document);
    ~WindowDesigner() override;

    void onInit() override;
    bool onEvent(const WidgetEvent& event) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    void onSourceLoaded(Origin origin) override { onSelectedWidgetChanged(origin); }
    void onStructureChanged(Origin origin) override { onSelectedWidgetChanged(origin); }
    void onSelectedWidgetChanged(Origin origin) override;
    void onValueChanged(Origin origin) override { onSelectedWidgetChanged(origin); }

    const DesignTheme& getTheme() const { return theme; }
    ContentContainer& getContentContainer() { return content; }
    ZRGridScrollContainer* getScrollContainer() const { return scrollContainer; }

    SizingTarget getSizingTarget() const { return rectNotSettable ? sizingWithoutRect : sizingWithRect; }
    void setSizingTarget(SizingTarget target);
    void setSizingTargetFlag(SizingTarget bits, bool on);
    void updateSizingTargetButtons();
    bool canSetRect(ZRWidget* widget) const;
    void setAdaptToContainer(bool on);
    void setScrollContainerBackgroundFromId(ZRID id);
    void openTestWindow(bool automatic);
    void updateTheme();

private:
    void handleChanged(const WidgetEvent& event);
    bool handleKeyDown(const WidgetEvent& event);
    void handleContextMenu(const WidgetEvent& event);
    void onZoomSliderChanged();
    void applySelectedBackground();
    void pushSizingTarget();

    // Two-finger pinch zoom and pan of the scroll area.
    TouchGestureDecoder gestures;
    ContentContainer content;
    DesignTheme theme;
    ZRGridScrollContainer* scrollContainer = nullptr;
    ZRComboBox* backgroundSelect = nullptr;
    ZRButton* sizingButtons[4] = {};
    ZRNumberEditDropdown* zoomSlider = nullptr;
    SizingTarget sizingWithRect = sizing_target::kRect;
    SizingTarget sizingWithoutRect = sizing_target::kPref;
    bool rectNotSettable = false;
    // Set while the pane writes its own controls.
    bool updatingControls = false;
};

} // namespace zr
