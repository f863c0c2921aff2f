#pragma once

#include "zr/animation/touch_gesture_decoder.h"
#include "zr/containers/zr_scroll_container_base.h"
#include "zr/controls/zr_slider.h"
#include "ruler/zr_ruler.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

namespace zr {

// A plot that zooms and scrolls along its index axis, with a ruler and a
// zoom slider. The content never moves: scrolling and zooming change the
// root's visible range, and scroll bar, ruler and slider follow it.
class ZRWaveformPlot : public ZRScrollContainerBase {
    ZR_TYPED_OBJECT(ZRWaveformPlot, ZRScrollContainerBase)

public:
    enum class RulerPosition : uint32_t { Hidden = 0, Above = 1, Overlay = 2 };

    ZRWaveformPlot();
    ~ZRWaveformPlot() override;

    std::string_view cssTypeName() const override { return "ZRWaveformPlot"; }

    // The zoomed content's width: zoom times the root's width (at least 1).
    double getWaveformPixelWidth() const;
    void setWaveForm(BufferView<float const> view, const BufferMips* mips, bool resetView);
    void setWaveForm(BufferView<float const> view, const BufferMips* mips, bool resetView,
                     const qk::RangeT<double>& indexLimits);
    void setWaveFormFreq(BufferView<float const> view, bool resetView, const qk::RangeT<double>& dataFreqRange,
                         const qk::RangeT<double>& freqLimits);
    void setValueLimits(const qk::RangeT<float>& limits);
    void setIndexLimits(const qk::RangeT<double>& limits);
    void setLogScale(bool on);
    void setRulerPosition(RulerPosition position);
    RulerPosition getRulerPosition() const { return rulerPosition; }
    void setScrollbarXVisible(bool visible);
    void setScrollXEnabled(bool on);
    // Frames per second: the time ruler shows index / rate.
    void setSampleRate(double rate);

    void updateScrollInfo();
    void updateRuler();
    void updateSlider();

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onScroll(qk::Vec2T<int64_t> position, qk::Vec2T<int64_t> oldPosition) override;
    ZRWidget* getContentRoot() override { return &contentWidget; }
    ZoomInfo getZoomInfo() const override { return root.getZoomInfo(); }
    bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                       qk::Vec2T<int>& maxViewport) override;
    void onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> pivot, bool animate, bool& adjusted) override;
    void setContentRect(const qk::RectT<int>& rect) override;
    qk::Vec2T<int> getContentSize() override;
    void validateContainerLayout();

    ZRWidget contentWidget;
    ZRWaveformPlotRoot root;
    ZRSlider zoomSlider;
    ZRRuler ruler;
    TouchGestureDecoder touchDecoder;
    RulerPosition rulerPosition = RulerPosition::Above;
    double sampleRate = 44100.0;
    bool layoutValid = false;
    bool scrollXEnabled = true;
    // Off keeps the zoom slider hidden whatever the scroll bar does.
    bool showZoomSlider = true;

private:
    // Runs a refresh with events of the plot held back, then restores them.
    template <typename F> void refreshing(F&& step);
    void refresh(bool scrollBars, bool slider);
    int contentWidth() const;
    void placeSlider();
    void applyScrollbarMode(bool visible);
};

} // namespace zr
