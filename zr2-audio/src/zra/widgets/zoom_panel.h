#pragma once

#include "zr/containers/zr_scroll_container.h"
#include "zra/widgets/popup_region.h"
#include "zra/widgets/zoom_canvas.h"
#include "zra/widgets/zoom_reset_button.h"

#include <cstdint>

namespace kvui {

// Shows a fixed-size design fitted to the window, zoomable 1 to 4 times by
// Super+wheel or a two-finger pinch, with a reset chip while zoomed and a
// strip pinned along the bottom of the visible part at the fit scale.
class ZoomPanel : public zr::ZRScrollContainer {
    ZR_TYPED_OBJECT(ZoomPanel, zr::ZRScrollContainer)

public:
    static constexpr double kMaxZoom = 4.0;
    // Zoom values up to this count as fitted.
    static constexpr double kFittedZoom = 1.001;

    ZoomPanel();
    ~ZoomPanel() override;

    std::string_view cssTypeName() const override { return "ZoomPanel"; }

    bool onEvent(const zr::WidgetEvent& event) override;
    void onProcess(const zr::ProcessProps& props) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    zr::ZoomInfo getZoomInfo() const override;
    bool getPreferredSizeScrollContent(zr::PreferredSize& out, zr::SizeConstraints constraints,
                                       qk::Vec2T<int>& maxViewport) override;
    void onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor, bool animate, bool& adjusted) override;
    void updateScrollInfoLimits(qk::Vec2T<int> contentSize) override;
    // Called after a strip placement that changed something.
    virtual void onStripPlaced(zr::ZRWidget* strip, double scale) { (void)strip, (void)scale; }

    double fitScale() const { return fitScaleFor(designW, designH); }
    double fitScaleFor(double width, double height) const;
    void animateZoomToFit();
    void showResetButton(bool show);
    void placeStrip();

    // Pinch detection over the touch state.
    bool handlePinch(const zr::WidgetEvent& event);
    void armPinch();
    void pollArmedSpan();
    void beginPinch();
    bool updatePinch();

    // ---- Configuration ---------------------------------------------------------
    void setFitWidth(bool on) { fitWidth = on; }
    bool getFitWidth() const { return fitWidth; }
    void setDesignSize(double width, double height);
    double designWidth() const { return designW; }
    double designHeight() const { return designH; }
    void setStrip(zr::ZRWidget* strip) { stripWidget = strip; }
    zr::ZRWidget* getStrip() const { return stripWidget; }
    void setStripDesignHeight(double h) { stripDesignH = h; }
    double getStripDesignHeight() const { return stripDesignH; }
    // Span change in design units before two fingers start zooming.
    void setPinchThreshold(int designUnits) { pinchThreshold = designUnits; }

    // ---- State ---------------------------------------------------------------------
    double getZoom() const { return zoom; }
    bool isPinching() const { return pinching; }
    bool isArmed() const { return armed; }
    bool isResetShown() const { return resetShown; }
    int trackedTouchCount() const { return trackedCount; }
    const qk::RectT<int>& lastStripRect() const { return stripRect; }
    ZoomCanvas& getCanvas() { return canvas; }
    ZoomResetButton& getResetButton() { return resetButton; }
    PopupRegion& getPopupRegion() { return popupRegion; }

private:
    struct Tracked {
        uint16_t id = 0xFFFF;
        int32_t x = 0, y = 0;
    };
    bool zoomPossible() const;
    bool refreshTouch(Tracked& t) const;
    qk::Vec2T<int64_t> overscroll() const;
    void placePopupRegion();
    int designToPx(double v) const;

    ZoomCanvas canvas;
    ZoomResetButton resetButton;
    PopupRegion popupRegion;
    zr::ZRWidget* stripWidget = nullptr;
    double stripDesignH = 0;
    qk::RectT<int> stripRect{0, 0, 0, 0};
    double stripScale = -1.0;
    bool resetShown = false;
    bool fitWidth = false;
    double designW = 0, designH = 0;
    double zoom = 1.0;
    Tracked tracked[2];
    int32_t trackedCount = 0;
    bool armed = false;
    int32_t initialSpan = 0;
    bool pinching = false;
    int pinchThreshold = 20;
};

} // namespace kvui
