#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/dsp/wavetable.h"

namespace zr {

// A wavetable picture: the cycle at the current frame position after two
// warps, flat or as a stacked view of the whole table, with unison lines.
// A press toggles the stacked view; with a draw callback the surface turns
// strokes into cell values instead. The sample and key-zone pictures keep
// their state here for their owner.
class ZRWavetableView : public ZRWidget {
    ZR_TYPED_OBJECT(ZRWavetableView, ZRWidget)

public:
    static constexpr int kPoints = 128, kStackRows = 28, kMaxFrameCurves = 64, kMaxZones = 32;
    static constexpr int kOverviewColumns = 600;

    ZRWavetableView();
    ~ZRWavetableView() override = default;

    void rebuild();
    void sampleCurrent();
    void setWarp(int mode1, float amount1, int mode2, float amount2);
    void setPosition(float p);
    void setSampleWindow(float start, float end);
    void setLoopRegion(float start, float end, float fade);
    void setSampleView(float a, float b);
    void setSampleViewLocked(bool on);
    void setZoneBands(const int* low, const int* high, int count);
    qk::RectT<float> contentArea() const;
    float sampleNormFor(float x, const qk::RectT<float>& r) const;
    float sampleXFor(float pos, const qk::RectT<float>& r) const;
    // Refills the sample's column extremes for a content width when the
    // sample, the width or the view changed; the number of columns.
    int updateOverview(int contentWidth);
    // What a sample-mode press at a point (widget coordinates) would take.
    bool thresholdAt(qk::Vec2T<int> point) const;
    int markerAt(qk::Vec2T<int> point) const;
    int sliceAt(qk::Vec2T<int> point) const;

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;

    const dsp::synth::Wavetable* wavetable = nullptr;
    float position = -1;
    int warpMode1 = 0, warpMode2 = 0;
    float warpAmount1 = 0, warpAmount2 = 0;
    bool tablesValid = false;
    float peak = 1;
    int frameCurveCount = 0;
    float stackRows[kStackRows][kPoints] = {};
    float frameCurves[kMaxFrameCurves][kPoints] = {};
    float current[kPoints] = {};
    bool show3D = false;
    int unisonCount = 1;
    float unisonSpread = 0;

    bool sampleMode = false;
    const float* sampleData = nullptr;
    int sampleFrames = 0;
    float viewStart = 0, viewEnd = 1;
    bool viewLocked = false;
    bool markersLocked = false;
    float windowStart = 0, windowEnd = 1;
    float loopStart = 0, loopEnd = 0, loopFade = 0;
    float playPosition = -1;
    float threshold = -1;
    const int* slices = nullptr;
    int sliceCount = 0, sliceLength = 0;
    int dragSlice = -1, dragMarker = -1;
    bool thresholdDrag = false, panning = false;
    qk::Vec2T<int> panStart{0, 0};
    float panViewStart = 0, panViewEnd = 1, panAnchor = 0;
    float overviewMin[kOverviewColumns] = {}, overviewMax[kOverviewColumns] = {};

    bool zoneMapMode = false;
    int zoneCount = 0;
    int zoneLow[kMaxZones] = {}, zoneHigh[kMaxZones] = {};
    int currentKey = -1;
    int drawResolution = 16;
    bool drawing = false;

    qk::Color backColor{102, 102, 102};
    qk::Color frameColor{192, 192, 192};
    qk::Color lineColor{255, 255, 255};
    qk::Color fillColor{255, 255, 255};
    qk::Color playColor{255, 255, 255};
    qk::Color unisonColor{136, 136, 136};
    qk::Color loopColor{112, 176, 255};
    qk::Color sliceColor{255, 208, 64};
    float lineWidth = 1.4f;

    qk::Function<void(ZRWavetableView*)> onContextMenu;
    qk::Function<void(int, float)> onDraw;
    qk::Function<void(bool)> onDrawGesture;
    qk::Function<void(int, float)> onSliceMove;
    qk::Function<void(float)> onSliceAdd;
    qk::Function<void(int)> onSliceRemove;
    qk::Function<void(float)> onThresholdChange;
    qk::Function<void(bool)> onThresholdGesture;
    qk::Function<void(int, float)> onWindowChange;
    qk::Function<float(int, float)> snapMarker;
    qk::Function<void(int, bool)> onMarkerGesture;

private:
    float sampleAt(float phase, float framePosition) const;
    bool onDrawEvent(const WidgetEvent& event);
    bool onSampleEvent(const WidgetEvent& event);
    bool onSamplePress(const WidgetEvent& event, float pos);
    void onSampleMove(const WidgetEvent& event, float pos);
    bool onSampleRelease();
    void panTo(qk::Vec2T<int> point);
    void draw3DCurve(DrawList* list, const qk::RectT<float>& r, float depth, const float* values, qk::Color c,
                     float width) const;
    void draw2D(DrawList* list, const qk::RectT<float>& r, float width) const;
    void drawUnisonLines(DrawList* list, const qk::RectT<float>& r, float width) const;
    void drawSampleOverview(DrawList* list, const qk::RectT<float>& r, float width);
    void drawSampleMarkers(DrawList* list, const qk::RectT<float>& r, float width) const;
    void drawZoneMap(DrawList* list, const qk::RectT<float>& r, float width) const;

    // What the overview columns were computed for.
    struct OverviewKey {
        const float* data = nullptr;
        int frames = 0, columns = 0;
        float viewStart = -1, viewEnd = -1;
        bool operator==(const OverviewKey&) const = default;
    };
    OverviewKey overviewKey;
};

} // namespace zr
