#pragma once

#include "zr/containers/scroll_axis_options.h"
#include "zr/containers/zr_scroll_container_root.h"
#include "zr/controls/zr_scroll_bar.h"

namespace zr {

// The base of scrollable widgets: the scroll position and limits, two
// scroll bars, a header strip that follows the content horizontally, the
// per-axis options and wheel, key and scroll-bar scrolling. A subclass
// supplies the content and sets the scroll root in its constructor.
class ZRScrollContainerBase : public ZRWidget {
    ZR_TYPED_OBJECT(ZRScrollContainerBase, ZRWidget)

public:
    enum class WheelScrolling : uint32_t { Off = 0, On = 1, Flip = 2, FlipAuto = 3 };

    ZRScrollContainerBase();
    ~ZRScrollContainerBase() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    // ---- Operations subclasses provide or refine ------------------------------
    // The content's preferred size; false without content. maxViewport may
    // cap the preferred viewport (0 or less: no cap).
    virtual bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                               qk::Vec2T<int>& maxViewport) = 0;
    // Applies a new zoom to the content; set adjusted to have setZoom keep
    // the content point under the anchor in place.
    virtual void onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor, bool animate, bool& adjusted) {
        (void)zoom, (void)anchor, (void)animate, (void)adjusted;
    }
    virtual void setContentRect(const qk::RectT<int>&) {}
    virtual void updateScrollInfoLimits(qk::Vec2T<int> contentSize);
    virtual qk::Vec2T<int> getContentSize() = 0;
    virtual qk::Vec2T<int> getPageSize();
    virtual void updateScrollBars();
    virtual qk::RectT<int> getEdgeFadeOutRect();
    virtual void paintFadeout(DrawList* list);

    // ---- Options ----------------------------------------------------------------
    void setScrollAxisOptions(const ScrollAxisOptions& options);
    void setScrollAxisOptionsX(const ScrollAxisOptions& options);
    void setScrollAxisOptionsY(const ScrollAxisOptions& options);
    const ScrollAxisOptions& getScrollAxisOptionsX() const { return axisX; }
    const ScrollAxisOptions& getScrollAxisOptionsY() const { return axisY; }
    void setWheelScrolling(WheelScrolling mode) { wheelScrolling = mode; }
    WheelScrolling getWheelScrolling() const { return wheelScrolling; }
    void setResizeAutoScroll(bool on) { resizeAutoScroll = on; }
    bool getResizeAutoScroll() const { return resizeAutoScroll; }
    void setDisableOverscroll(bool on) { disableOverscroll = on; }
    bool getDisableOverscroll() const { return disableOverscroll; }
    void setScrollPredominantAxis(bool on) { scrollPredominantAxis = on; }
    bool getScrollPredominantAxis() const { return scrollPredominantAxis; }
    // -1 takes the context's delay for fading overlay bars.
    void setScrollbarFadeDelay(int ms) { scrollbarFadeDelay = ms; }
    int getScrollbarFadeDelay() const { return scrollbarFadeDelay; }
    void setPaintOverflowFadeout(bool on);
    bool getPaintOverflowFadeout() const { return paintOverflowFadeout; }
    void setClipAlways(bool on);
    bool getClipAlways() const { return clipAlways; }
    // Shows the auto-hiding overlay bars and starts their fade-out.
    void flashOverlayScrollbars();

    // ---- Scrolling and geometry ---------------------------------------------
    void scrollTo(qk::Vec2T<int64_t> position, bool clamp) override;
    ScrollInfo getScrollInfo() const override { return scrollInfo; }
    ScrollOptions getScrollOptions() const override;
    // Zooms within the ranges of getZoomInfo(); the base has none.
    void setZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor, bool animate) override;
    qk::RectT<int> getPaddingRect() const override;
    qk::RectT<int> getContentRect() { return {contentOrigin.x, contentOrigin.y, getContentSize().x, getContentSize().y}; }
    ZRWidget* getScrollRoot() override { return scrollRoot; }
    ZRWidget* getContentRoot() override { return scrollRoot; }
    // Lays out bars, header, scroll root and content when something changed.
    void validateLayout(SizeConstraints constraints);

    ZRScrollBar& getHorizontalScrollBar() { return hBar; }
    ZRScrollBar& getVerticalScrollBar() { return vBar; }
    ZRScrollContainerRoot& getHeaderRoot() { return headerRoot; }

    // Deletes the children that are not parts of the container itself.
    void deleteAllChildren() override;

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onProcessAfterChildren() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

protected:
    // For the scroll roots a subclass makes in its constructor.
    const ScrollInfo& getScrollInfoRef() const { return scrollInfo; }
    // For content that sets its own limits after laying itself out.
    ScrollInfo& getScrollInfoMutable() { return scrollInfo; }
    // For content that owns the vertical range itself (virtual lists):
    // replaces it without scrolling anything.
    void setScrollAxisY(const ScrollInfo::Axis& axis) { scrollInfo.y = axis; }

    ZRWidget* scrollRoot = nullptr;

private:
    bool onWheel(const WidgetEvent& event);
    bool onKeyDown(const WidgetEvent& event);
    bool canScrollBy(double dx, double dy) const;
    // Visible with some opacity: a box that still takes room.
    bool barShown(const ZRWidget& w) const;
    void afterAxisOptionsChanged(ZRScrollBar& bar, const ScrollAxisOptions& options);
    static void flashOverlayAxis(ZRWidget& barBox, const ScrollAxisOptions& options, double duration, double delay);
    void validateLayoutForSize();

    ScrollInfo scrollInfo;
    ZRScrollContainerRoot headerRoot;
    ZRScrollBar hBar;
    ZRScrollBar vBar;
    ZRWidget corner;
    ScrollAxisOptions axisX, axisY;
    qk::Vec2T<int> contentOrigin{0, 0};
    WheelScrolling wheelScrolling = WheelScrolling::On;
    bool layoutDirty = false;
    bool resizeAutoScroll = false;
    bool disableOverscroll = false;
    bool scrollPredominantAxis = false;
    bool autoShowLatch = false;
    bool paintOverflowFadeout = true;
    bool clipAlways = false;
    int scrollbarFadeDelay = -1;
};

template <> struct EnumInfoDef<ZRScrollContainerBase::WheelScrolling> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "off"}, {0, 1, "on"}, {0, 2, "flip"}, {0, 3, "flip-auto"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
