#pragma once

#include "qk/math/color.h"
#include "qk/math/range.h"
#include "zr/resource/property/enum_info.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

enum class RulerType : uint32_t { Pixels = 0, Time = 1, Frequency = 2, MidiNote = 3, Custom = 4 };

template <> struct EnumInfoDef<RulerType> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "pixels"}, {0, 1, "time"}, {0, 2, "frequency"}, {0, 3, "midinote"}, {0, 4, "custom"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// Ticks and labels along one edge of a plot for the range it shows, in
// pixels, seconds or (logarithmic) frequency. Dragging across the ruler
// zooms that range inside its limits, dragging along it pans; each change
// is sent as a Changed event of the ruler.
//
// Value units: pixels; seconds; for frequencies Hz, or with the log scale
// octave numbers log2(f / 440) + 5.75 (MIDI note numbers for "midinote").
class ZRRuler : public ZRWidget {
    ZR_TYPED_OBJECT(ZRRuler, ZRWidget)

public:
    // Draws the small, medium and large ticks of one ruler.
    class TickPainter {
    public:
        TickPainter(ZRWidget* widget, DrawList* list, const PaintProps& props, bool atFarEdge,
                    const qk::RectT<int>& rect, LayoutAxis axis);
        void paintSmall(int pos) { paint(0, pos); }
        void paintMed(int pos) { paint(1, pos); }
        void paintLarge(int pos) { paint(2, pos); }

        qk::RectT<int> rects[3];
        qk::Color colors[3];
        DrawList* list;
        LayoutAxis axis;

    private:
        void paint(int size, int pos);
    };

    static constexpr ZRID kOwnClass = 0x97B249B4u;

    ZRRuler();
    ~ZRRuler() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRRuler"; }
    ZRID cssTypeId() const override;

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onInflate(const InflateInfo& info) override;
    void setAxis(LayoutAxis newAxis) override;
    LayoutAxis getAxis() const override { return axis; }

    void setColors(qk::Color text, qk::Color tick);
    void setDragZoom(bool on) { dragZoom = on; }
    bool getDragZoom() const { return dragZoom; }
    void setDragPan(bool on) { dragPan = on; }
    bool getDragPan() const { return dragPan; }

    void setLimits(const qk::RangeT<double>& newLimits, bool clampValues);
    void setValues(qk::RangeT<double> newValues, bool clampToLimits);
    void setValuesAndLimits(const qk::RangeT<double>& newValues, const qk::RangeT<double>& newLimits,
                            bool clampToLimits);
    // Both ranges in Hz, converted into the ruler's unit; not clamped.
    void setFreqValuesAndLimits(const qk::RangeT<double>& valuesHz, const qk::RangeT<double>& limitsHz);
    void setLogScale(bool on);

    // zoom: the limits' width over the values' width; anchor: the fraction
    // of the ruler whose value stays put; panPixels: a move along it.
    void zoomTo(double zoom, double anchor, double panPixels);
    void zoomDrag(qk::Vec2T<int> delta, qk::Vec2T<int> position);
    double valueToPixels(double value, double length) const;

    static double roundToDigits(double value, double exponent);
    // The label of time m (seconds) on a ruler labelled every step
    // seconds, such as "1:05.250" or "-0:00.500".
    static qk::ImmutableString timeLabel(double m, double step);
    static double firstTickAtOrBelow(double value, double exponent);

    void paintTicks(TickPainter& painter, const qk::RectT<int>& rect);
    void paintText(DrawList* list, const qk::RectT<int>& rect, const PaintProps& props);
    virtual void paintTicksCustom(TickPainter&, const qk::RectT<int>&) {}
    virtual void paintTextCustom(DrawList*, const qk::RectT<int>&, const PaintProps&) {}

    qk::RangeT<double> values;
    qk::RangeT<double> limits;
    double maxZoom = 1.0;
    RulerType type = RulerType::Time;
    LayoutAxis axis = LayoutAxis::X;
    bool ticksAtBottom = true;
    bool logScale = false;
    bool dragZoom = true;
    bool dragPan = true;
    qk::Color textColour = qk::Color(0x00FFFFFFu);
    qk::Color tickColour = qk::Color(0x00FFFFFFu);

private:
    void paintTicksPixels(TickPainter& painter, const qk::RectT<int>& rect);
    void paintTicksTime(TickPainter& painter, const qk::RectT<int>& rect);
    void paintTicksFreqLog(TickPainter& painter, const qk::RectT<int>& rect);
    void paintTicksFreqLin(TickPainter&, const qk::RectT<int>&) {}
    void paintTicksMidi(TickPainter&, const qk::RectT<int>&) {}
    void paintTextPixels(DrawList* list, const qk::RectT<int>& rect, const PaintProps& props);
    void paintTextTime(DrawList* list, const qk::RectT<int>& rect, const PaintProps& props);
    void paintTextFreqLog(DrawList*, const qk::RectT<int>&, const PaintProps&) {}
    void paintTextFreqLin(DrawList*, const qk::RectT<int>&, const PaintProps&) {}
    void paintTextMidi(DrawList*, const qk::RectT<int>&, const PaintProps&) {}

    // A length in layout units, in pixels.
    double scaled(double units) const;
    int scaledInt(int units) const;
    // Hz to the ruler's unit and back.
    double fromHz(double hz) const;
    double toHz(double value) const;
    bool convertsFrequency() const;
    void storeValues(qk::RangeT<double> newValues);
};

} // namespace zr
