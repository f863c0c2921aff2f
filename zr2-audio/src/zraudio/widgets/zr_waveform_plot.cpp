/*
 * Joins a waveform view, a ruler, a zoom slider and a horizontal scroll bar, and keeps them
 * showing the same part of the data. The view, root, holds the visible index range, the limits and
 * the zoom; the other parts are brought up to date from it by refresh. Input goes the opposite
 * way: slider, ruler and scroll events are converted to a zoom or an index range, given to root,
 * and then followed by a refresh. Root is not widened by zooming, so scrolling moves its index
 * range inside a content width that is only calculated. Layout is marked stale and redone in
 * onProcess.
 */
#include "zraudio/widgets/zr_waveform_plot.h"

#include "zr/widget/widget_event.h"
#include "zr/widget/zoom_info.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr int kSliderPrefWidth = 100, kSliderMinSize = 15, kRowRightPadding = 5, kRulerHeight = 20;

} // namespace

ZRWaveformPlot::ZRWaveformPlot() {
    root.setGravity(Gravity::All);
    zoomSlider.setAxis(LayoutAxis::X);
    zoomSlider.setRange({0.0, 1.0});
    LayoutParams sliderParams;
    sliderParams.minWidth = kSliderMinSize;
    sliderParams.prefWidth = kSliderPrefWidth;
    sliderParams.minHeight = sliderParams.prefHeight = kSliderMinSize;
    zoomSlider.setLayoutParams(sliderParams);
    zoomSlider.setGravity(Gravity::Right);
    zoomSlider.addCSSClass(ZRRuler::kOwnClass);
    addChildRelative(&zoomSlider, WidgetZRel::Before, nullptr);

    root.setRect(contentWidget.getPaddingRect());
    contentWidget.addChildRelative(&root, WidgetZRel::Before, nullptr);
    LayoutParams rulerParams;
    rulerParams.setHeight(kRulerHeight);
    ruler.setLayoutParams(rulerParams);
    contentWidget.addChildRelative(&ruler, WidgetZRel::Before, nullptr);
    scrollRoot = &contentWidget;
    addChildRelative(&contentWidget, WidgetZRel::Before, nullptr);

    setScrollAxisOptionsX(ScrollAxisOptions());
    setScrollAxisOptionsY(getScrollAxisOptionsY().withScrollbar(ScrollbarMode::Off));
    setWheelScrolling(WheelScrolling::Flip);
    touchDecoder.setTargetWidget(this);
}

// The parts are members: take them out before the base deletes children.
ZRWaveformPlot::~ZRWaveformPlot() {
    if (ruler.getParent() == &contentWidget) contentWidget.removeChild(&ruler);
    if (root.getParent() == &contentWidget) contentWidget.removeChild(&root);
    if (zoomSlider.getParent() == this) removeChild(&zoomSlider);
    if (contentWidget.getParent() == this) removeChild(&contentWidget);
}

int ZRWaveformPlot::contentWidth() const {
    return int(std::lround(getWaveformPixelWidth()));
}

// Width in pixels that the whole data would take at the current zoom: a view 500 px wide at zoom 4
// gives 2000. A view narrower than 2 px counts as 1, so the result does not drop to zero before
// the first layout.
double ZRWaveformPlot::getWaveformPixelWidth() const {
    const int width = root.getPaddingRect().w;
    return root.getZoom() * double(width < 2 ? 1 : width);
}

// Runs step with this widget's events suspended, because the updates write to the slider and the
// ruler, whose Changed events onEvent would turn into a new zoom or range. The earlier flag is
// restored rather than cleared, so a nested call leaves it set for the outer one.
template <typename F> void ZRWaveformPlot::refreshing(F&& step) {
    const bool held = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    step();
    setFlag(wflag::kEventsSuspended, held);
}

void ZRWaveformPlot::refresh(bool scrollBars, bool slider) {
    refreshing([&] {
        // The scroll info comes first, since it is rebuilt from root and the scroll bars are
        // updated after it.
        updateScrollInfo();
        updateRuler();
        if (slider) updateSlider();
        if (scrollBars) updateScrollBars();
    });
}

void ZRWaveformPlot::updateScrollInfo() {
    ScrollInfo& info = getScrollInfoMutable();
    const double span = root.indexLimits.max - root.indexLimits.min;
    const int width = contentWidth();
    info = ScrollInfo();
    // The info has just been reset, so returning here leaves nothing to scroll. The negated
    // comparison also catches a span that is not a number.
    if (!(span > 0.0) || width < 1 || !scrollXEnabled) return;
    const int page = std::max(root.getPaddingRect().w, 1);
    info.x.max = std::max(width - page, 0);
    // Converts the first visible index to pixels of the content. With limits 0 to 48000, a 500 px
    // view and zoom 4, the content is 2000 px wide and max is 1500; a range starting at 12000
    // gives position 500. onScroll does the reverse.
    info.x.position = std::lround((root.indexRange.min - root.indexLimits.min) / span * width);
}

void ZRWaveformPlot::updateRuler() {
    const double maxZoom = getZoomInfo().x.max;
    if (ruler.maxZoom != maxZoom) {
        ruler.maxZoom = maxZoom;
        ruler.invalidate();
    }
    if (root.freqMode) {
        ruler.setFreqValuesAndLimits(root.indexToFreq(root.indexRange), root.indexToFreq(root.indexLimits));
    } else {
        // Without a positive sample rate the divisor is 1, so the ruler receives plain indices; at
        // 48000, index 24000 becomes 0.5.
        const double rate = sampleRate > 0.0 ? sampleRate : 1.0;
        ruler.setValuesAndLimits({root.indexRange.min / rate, root.indexRange.max / rate},
                                 {root.indexLimits.min / rate, root.indexLimits.max / rate}, false);
    }
}

void ZRWaveformPlot::updateSlider() {
    zoomSlider.setValueDouble(getZoomInfo().x.zoomToSlider(root.getZoom()));
}

void ZRWaveformPlot::setWaveForm(BufferView<float const> view, const BufferMips* mips, bool resetView) {
    // Root must take the new data before the refresh, which reads its limits, range and zoom.
    root.setWaveForm(view, mips, resetView);
    refresh(true, true);
}

void ZRWaveformPlot::setWaveForm(BufferView<float const> view, const BufferMips* mips, bool resetView,
                                 const qk::RangeT<double>& indexLimits) {
    root.setWaveForm(view, mips, resetView, indexLimits);
    refresh(true, true);
}

void ZRWaveformPlot::setWaveFormFreq(BufferView<float const> view, bool resetView,
                                     const qk::RangeT<double>& dataFreqRange, const qk::RangeT<double>& freqLimits) {
    root.setWaveFormFreq(view, resetView, dataFreqRange, freqLimits);
    refresh(true, true);
}

void ZRWaveformPlot::setValueLimits(const qk::RangeT<float>& limits) {
    root.setValueLimits(limits);
    refresh(false, true);
}

void ZRWaveformPlot::setIndexLimits(const qk::RangeT<double>& limits) {
    root.setIndexLimits(limits);
    refresh(false, true);
}

void ZRWaveformPlot::setLogScale(bool on) {
    // Both need the same setting: root draws with it, and the ruler's flag decides how onEvent
    // reads its values in frequency mode.
    root.setLogScale(on);
    ruler.setLogScale(on);
    refresh(false, true);
}

void ZRWaveformPlot::setSampleRate(double rate) {
    sampleRate = rate;
    updateRuler();
}

void ZRWaveformPlot::setRulerPosition(RulerPosition position) {
    if (position == rulerPosition) return;
    rulerPosition = position;
    // Only marks the layout as stale; the rectangles change in validateContainerLayout, on the
    // next onProcess.
    layoutValid = false;
    invalidateLayout(3);
}

void ZRWaveformPlot::applyScrollbarMode(bool visible) {
    setScrollAxisOptionsX(getScrollAxisOptionsX().withScrollbar(visible ? ScrollbarMode::On : ScrollbarMode::Off));
}

void ZRWaveformPlot::setScrollbarXVisible(bool visible) {
    applyScrollbarMode(visible);
}

void ZRWaveformPlot::setScrollXEnabled(bool on) {
    if (on == scrollXEnabled) return;
    scrollXEnabled = on;
    // Enabling also turns the scroll bar on, so a bar that is to stay hidden must be hidden with
    // setScrollbarXVisible after this call.
    applyScrollbarMode(on);
    refresh(true, true);
}

bool ZRWaveformPlot::onEvent(const WidgetEvent& event) {
    if (touchDecoder.handleEvent(event)) {
        setCancelClick(true);
        return true;
    }
    if (event.type == EventType::Changed && event.target == &zoomSlider) {
        // A scroll still running is stopped first, so that it does not go on moving the view under
        // the new zoom.
        root.stopStartedScroller(true);
        const ZoomInfo info = getZoomInfo();
        // sliderToZoom is the counterpart of the zoomToSlider call in updateSlider; the vertical
        // zoom is passed on as it is.
        setZoom({info.x.sliderToZoom(zoomSlider.getValueDouble()), info.y.current}, {0, 0}, false);
        return true;
    }
    if (event.type == EventType::Changed && event.target == &ruler) {
        if (root.freqMode) {
            const qk::RangeT<double> values = ruler.values;
            // On a log scale the ruler's values are octaves or note numbers and must become Hz for
            // root. As a frequency, 5.75 gives 440 and 6.75 gives 880; as a MIDI note, 69 gives
            // 440 and 81 gives 880.
            auto hz = [&](double v) {
                if (!ruler.logScale) return v;
                if (ruler.type == RulerType::Frequency) return 440.0 * std::exp2(v - 5.75);
                if (ruler.type == RulerType::MidiNote) return 440.0 * std::exp2((v - 69.0) / 12.0);
                return v;
            };
            root.setFreqRange({hz(values.min), hz(values.max)});
        } else {
            const double scale = ruler.type == RulerType::Time ? sampleRate : 1.0;
            root.setIndexRage({ruler.values.min * scale, ruler.values.max * scale});
        }
        refresh(true, false);
        return true;
    }
    if (event.type == EventType::Custom && event.value == int32_t(makeZRID("zoom"))) {
        refresh(true, false);
        return true;
    }
    return ZRScrollContainerBase::onEvent(event);
}

void ZRWaveformPlot::onProcess(const ProcessProps& props) {
    ZRScrollContainerBase::onProcess(props);
    // The layout comes before the slider is placed, as its refresh can update the scroll bar whose
    // rectangle placeSlider reads.
    validateContainerLayout();
    placeSlider();
}

// The slider takes the right end of the horizontal scroll bar's strip.
void ZRWaveformPlot::placeSlider() {
    ZRScrollBar& bar = getHorizontalScrollBar();
    const bool shown = showZoomSlider && bar.getVisibility() == Visibility::Visible && scrollXEnabled;
    zoomSlider.setVisibility(shown ? Visibility::Visible : Visibility::Gone);
    if (!shown) return;
    const qk::DimensionConverter conv = dimConv();
    const qk::RectT<int> strip = bar.getRect();
    // The slider gets at most half of the strip: at scale 1 a strip of 120 px gives it 60 instead
    // of 100.
    const int width = std::min(conv.scaleInt(kSliderPrefWidth), strip.w / 2);
    const int padding = conv.scaleInt(kRowRightPadding);
    const qk::RectT<int> sliderRect(strip.x + strip.w - width - padding, strip.y, width, strip.h);
    if (zoomSlider.getRect() == sliderRect) return;
    bar.setRect(strip.x, strip.y, std::max(strip.w - width - padding, 0), strip.h);
    zoomSlider.setRect(sliderRect);
}

void ZRWaveformPlot::onResized(qk::Vec2T<int> oldSize) {
    ZRScrollContainerBase::onResized(oldSize);
    layoutValid = false;
    // Works with root's present rectangle; once the stale layout is redone,
    // validateContainerLayout refreshes again with the new one.
    refresh(true, true);
}

void ZRWaveformPlot::onScroll(qk::Vec2T<int64_t> position, qk::Vec2T<int64_t>) {
    const int width = root.getPaddingRect().w;
    const double span = root.indexLimits.max - root.indexLimits.min;
    // Pixel position back to an index: with limits 0 to 48000 and a content width of 2000,
    // position 500 makes 12000 the left edge.
    root.setLeftIndex(root.indexLimits.min + span * double(position.x) / (root.getZoom() * double(width < 2 ? 1 : width)));
    refreshing([&] {
        updateScrollInfo();
        updateRuler();
    });
}

void ZRWaveformPlot::onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> pivot, bool animate, bool& adjusted) {
    adjusted = false;
    root.setZoom(zoom, pivot, animate);
    refresh(true, true);
}

void ZRWaveformPlot::setContentRect(const qk::RectT<int>&) {
    // The rectangle passed in is not used; the parts are laid out from the content widget's
    // padding rectangle instead.
    layoutValid = false;
    refresh(false, true);
}

qk::Vec2T<int> ZRWaveformPlot::getContentSize() {
    // The width grows with the zoom, while the height is just root's own.
    return {contentWidth(), root.getRect().h};
}

bool ZRWaveformPlot::getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints, qk::Vec2T<int>&) {
    out.minWidth = out.minHeight = 1;
    out.prefWidth = contentWidth();
    out.prefHeight = root.getRect().h;
    out.maxWidth = out.maxHeight = 10000;
    return true;
}

void ZRWaveformPlot::validateContainerLayout() {
    if (layoutValid) return;
    // Set before the rectangles change, so that a call which marks the layout stale during this
    // pass still gets another one.
    layoutValid = true;
    const qk::RectT<int> c = contentWidget.getPaddingRect();
    switch (rulerPosition) {
    case RulerPosition::Hidden:
        root.setRect(c);
        ruler.setVisibility(Visibility::Gone);
        break;
    case RulerPosition::Above: {
        ruler.setVisibility(Visibility::Visible);
        // The cap keeps root's height from going negative: with 15 px available and a ruler that
        // wants 20, the ruler gets 15 and root 0.
        const int h = std::min(c.h, ruler.getPreferredSize(SizeConstraints()).prefHeight);
        ruler.setRect(c.x, c.y, c.w, h);
        root.setRect(c.x, h, c.w, c.h - h);
        break;
    }
    case RulerPosition::Overlay:
        ruler.setVisibility(Visibility::Visible);
        // Root takes the whole area here and the ruler covers its top edge, so showing the ruler
        // costs the waveform no height.
        root.setRect(c);
        ruler.setRect(c.x, c.y, c.w, std::min(c.h, ruler.getPreferredSize(SizeConstraints()).prefHeight));
        break;
    }
    // Root's width may have changed, and with it the content width and the scroll range.
    refresh(true, true);
}

} // namespace zr
