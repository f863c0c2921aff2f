#pragma once

#include "qk/container/function.h"
#include "qk/math/range.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/dsp/display_values.h"
#include "zraudio/widgets/plot_layer.h"
#include "zraudio/widgets/plot_waveform.h"

#include <functional>
#include <vector>

namespace zr {

class BufferMips;

// Draws a block of samples (or a row of spectrum bins) over the visible
// part of its index axis, with the layers it owns behind and in front.
// The index is a frame position, or in frequency mode a frequency in Hz,
// or with the log scale an octave number log2(f / 440) + 5.75. Display
// values are remade only after something that affects them changed.
class ZRWaveformPlotRoot : public ZRWidget {
    ZR_TYPED_OBJECT(ZRWaveformPlotRoot, ZRWidget)

public:
    static constexpr int kUnset = -5555;

    ZRWaveformPlotRoot();
    ~ZRWaveformPlotRoot() override;

    std::string_view cssTypeName() const override { return "ZRWaveformPlotRoot"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onProcess(const ProcessProps& props) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    qk::Vec2T<int> getChildTranslation() const override;
    ZoomInfo getZoomInfo() const override;
    void setZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> pivot, bool animate) override;
    double getZoom() const;

    // Layers: painted in the order added; the root owns them until removed.
    void addPlotLayer(PlotLayer* layer);
    void removePlotLayer(PlotLayer* layer);
    void paintLayersBackground(DrawList* list, const qk::RectT<int>& rect, bool clip);
    void paintLayersForeground(DrawList* list, const qk::RectT<int>& rect, bool clip);
    void invokePlotLayersSkinChanged();

    // Sample data (not owned; call again when it moves or changes). Without
    // a reset a new length keeps the visible range at its relative place.
    void setWaveForm(BufferView<float const> newView, const BufferMips* newMips, bool resetView);
    void setWaveForm(BufferView<float const> newView, const BufferMips* newMips, bool resetView,
                     const qk::RangeT<double>& limits);
    void setWaveFormInternal(BufferView<float const> newView, const BufferMips* newMips, bool resetView,
                             const qk::RangeT<double>& limits);
    // Spectrum data: frames spread over dataFreq (Hz), shown over freqLimits.
    void setWaveFormFreq(BufferView<float const> newView, bool resetView, const qk::RangeT<double>& dataFreq,
                         const qk::RangeT<double>& freqLimits);
    void invalidatePlot();

    void setSplitChannels(bool on);
    void setOverlayChannels(bool on);
    void setPlotFillMode(PlotFillMode mode);
    void setInterpolation(PlotInterpolation mode);
    void setFrameShift(int frames);
    void setMaxTestSamples(int samples);
    void setIndexRage(const qk::RangeT<double>& range);
    void setValueInsetBottom(int units);
    void setValueLimits(const qk::RangeT<float>& limits);
    void setIndexLimits(const qk::RangeT<double>& limits);
    void setCircularBuffer(bool on);
    void setIndexMapper(const std::function<double(double)>& mapper);
    void setLogScale(bool on);
    void setFreqLimits(const qk::RangeT<double>& limits);
    void setFreqRange(const qk::RangeT<double>& range);
    void setLeftIndex(double index);

    int numPlotLanes() const;
    qk::RectT<int> channelPlotRect(int channel, const qk::RectT<int>& rect) const;
    qk::RectT<int> valueRect() const;
    void transformDisplayValues();

    static double freqToOctave(double f);
    static double octaveToFreq(double o);
    static qk::RangeT<double> freqToOctave(const qk::RangeT<double>& f);
    static qk::RangeT<double> octaveToFreq(const qk::RangeT<double>& o);
    double freqToIndex(double f) const;
    double indexToFreq(double x) const;
    qk::RangeT<double> freqToIndex(const qk::RangeT<double>& f) const;
    qk::RangeT<double> indexToFreq(const qk::RangeT<double>& x) const;
    double indexToPixel(double x) const { return indexToPixel(x, getPaddingRect()); }
    double indexToPixel(double x, const qk::RectT<int>& rect) const;
    double pixelToIndex(int px) const { return pixelToIndex(px, getPaddingRect()); }
    double pixelToIndex(int px, const qk::RectT<int>& rect) const;
    double freqToPixel(double f) const { return indexToPixel(freqToIndex(f)); }
    double freqToPixel(double f, const qk::RectT<int>& rect) const { return indexToPixel(freqToIndex(f), rect); }
    double pixelToFreq(int px) const { return indexToFreq(pixelToIndex(px)); }
    double pixelToFreq(int px, const qk::RectT<int>& rect) const { return indexToFreq(pixelToIndex(px, rect)); }
    double indexToFrame(double x) const;
    double frameToIndex(double n) const;
    double freqToFrame(double f) const;
    double frameToFreq(double n) const;
    double frameToPixel(double n) const { return indexToPixel(frameToIndex(n)); }
    double frameToPixel(double n, const qk::RectT<int>& rect) const { return indexToPixel(frameToIndex(n), rect); }
    double valueToPixel(double v) const;
    double pixelToValue(int py) const;

    int plotStyle = 0; // 0 band, 1 dilated band, 2 band widened around its centre
    PlotFillMode fillMode = PlotFillMode::None;
    bool showWaveform = true;
    WavePlotParams waveParams[2];
    float dilateThickness = 1.0f; // design units
    int valueInsetBottom = 0;     // design units
    qk::Function<float(double, float)> valueTransform;
    DisplayValues displayValues[2];
    std::vector<PlotLayer*> layers;
    qk::RangeT<double> indexRange;
    qk::RangeT<double> indexLimits;
    qk::RangeT<double> dataFreqRange{0.0, 22050.0};
    qk::RangeT<float> valueLimits{-1.0f, 1.0f};
    const BufferMips* mips = nullptr;
    BufferView<float const> view;
    std::function<double(double)> indexMapper;
    bool splitChannels = false;
    bool overlayChannels = false;
    int maxTestSamples = 40;
    int lastWidth = 0;
    int frameShift = 0;
    PlotInterpolation interpolation = PlotInterpolation::Linear;
    bool dirty = true;
    bool logScale = false;
    bool freqMode = false;
    bool circular = false;

private:
    void rebuildDisplayValues();
    void drawCurves(DrawList* list, const qk::RectT<int>& rect);
    void paintLayers(DrawList* list, const qk::RectT<int>& rect, bool clip, bool foreground);
    void storeView(BufferView<float const> newView);
    // Rescales the visible range from the old limits to limits when the
    // frame count changed, or resets it to them.
    void followLimits(const qk::RangeT<double>& limits, bool reset, bool lengthChanged);
    template <typename T> void setChanged(T& field, T value);
    double pixels(double units) const;
};

} // namespace zr
