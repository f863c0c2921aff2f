#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "qk/math/range.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/knob_tooltip.h"

#include <cstdint>

namespace zr {

class BitmapFragment;

// A rotary control over a range of doubles, dragged up and down; drawn as
// one frame of a film strip (its CSS background image) or procedurally.
// Double-click and Super+click (or Ctrl+click) reset it when enabled; it
// has no wheel or keyboard control.
class ZRKnob : public ZRWidget {
    ZR_TYPED_OBJECT(ZRKnob, ZRWidget)

public:
    enum class Taper : int32_t { Linear = 0, Square = 1, SquareRoot = 2, Log = 3 };
    enum class ProceduralShape : int32_t { Dial = 0, Arc = 1, Line = 2 };
    struct ProceduralStyle {
        qk::Color face{0xCC, 0xCC, 0xCC};
        qk::Color ring{0x22, 0x22, 0x22};
        qk::Color pointer{0x2A, 0x2A, 0x2A};
        qk::Color track{0x3A, 0x3A, 0x3A};
        qk::Color value{0xD0, 0xD0, 0xD0};
        float thickness = 0.16f;
    };
    using Formatter = void (*)(void* user, double value, char* buffer, unsigned long size);
    using MapFunction = double (*)(void* user, double);

    // Pixels a drag takes for the whole range, before speed and scale.
    static constexpr int kRangePixels = 500, kFineRangePixels = 2000, kStepPixels = 24;

    ZRKnob();
    ~ZRKnob() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRKnob"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    // ---- Value and mapping ----
    void setValueDouble(double v) override;
    double getValueDouble() const override { return value; }
    void setValueRange(qk::RangeT<double> r);
    qk::RangeT<double> getValueRange() const { return range; }
    void setTaper(Taper t);
    Taper taper() const { return taperKind; }
    void setTaperMapping(MapFunction toPosition, MapFunction toValue, void* user);
    double toNormalized(double v) const;
    double fromNormalized(double p) const;
    double getNormalizedValue() const { return toNormalized(value); }
    void setNormalizedValue(double p) { setValueDouble(fromNormalized(p)); }
    void setSnapCallback(const qk::Function<double(double)>& f);
    void setValueFormatter(Formatter f, void* user);

    // ---- Behaviour ----
    void setStepCount(int n);
    int stepCount() const { return steps; }
    void setLockMouse(bool on);
    bool lockMouse() const { return mouseLock; }
    void setSpeed(float s);
    float speed() const { return dragSpeed; }
    void setDragTooltip(bool on);
    bool dragTooltip() const { return showTooltip; }
    void setTooltipSide(TooltipSide s) { side = s; }
    TooltipSide tooltipSide() const { return side; }
    bool isDragging() const { return getCapturedWidget() == this; }
    // Pixels for the whole range of a drag, scale and speed applied.
    double dragRangePixels(bool fine) const;

    // ---- Film strip and procedural drawing ----
    void setStripFrames(int n);
    int stripFrames() const { return frames; }
    void setStripColumns(int n);
    int stripColumns() const { return columns; }
    void updateSizeFromStrip();
    bool stripGeometry(BitmapFragment* image, int& frameWidth, int& frameHeight, int& frameCount, int& rows) const;
    static bool stripGeometry(int imageW, int imageH, int frames, int columns, int& frameWidth, int& frameHeight,
                              int& frameCount, int& rows);
    // The strip frame shown at position p of n frames.
    static int frameAt(double p, int n);
    void setProcedural(bool on);
    bool procedural() const { return isProcedural; }
    void setProceduralShape(ProceduralShape s);
    ProceduralShape proceduralShape() const { return shape; }
    void setProceduralColors(const ProceduralStyle& s);
    const ProceduralStyle& proceduralColors() const { return style; }
    void setProceduralSweep(float startDegrees, float sweepDegrees);
    float sweepStart() const { return startAngle; }
    float sweep() const { return sweepAngle; }
    // The pointer's angle for the current value, in degrees.
    double valueAngle() const { return startAngle + sweepAngle * getNormalizedValue(); }

    // ---- Drag tooltip ----
    void showDragTooltip();
    void hideDragTooltip();
    void updateTooltip();
    void updateTooltip(ZRKnobTooltip* t);
    virtual void formatDragTooltip(qk::ImmutableString& out);

    // Discards the stale first move of a mouse-locked drag: true when this
    // event was that move.
    bool consumeStaleFirstDragMove(const WidgetEvent& event);

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaddingRectChanged(const qk::RectT<int>& old) override;
    void onCaptureChanged(bool captured) override;
    void onUIScaleChanged(float oldScale) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;

    double defaultValue = 0;
    bool resetToDefault = false;
    qk::RectT<int> tooltipAnchor;
    double tooltipGap = ZRKnobTooltip::kDefaultGap;

protected:
    bool isLeftPress(const WidgetEvent& event) const;
    // A drag move: the left button held with the capture, or a held touch.
    bool isDragMove(const WidgetEvent& event) const;
    bool isSwallowedTouchMove(const WidgetEvent& event) const;

private:
    void dragBy(const WidgetEvent& event);
    void releasePlatformLock();
    void paintStrip(DrawList* list, const qk::RectT<int>& box);
    void paintDial(DrawList* list, const qk::RectT<int>& box);
    void paintArc(DrawList* list, const qk::RectT<int>& box, bool line);

    qk::Function<double(double)> snap;
    Formatter formatter = nullptr;
    void* formatterUser = nullptr;
    qk::RangeT<double> range{0, 1};
    double value = 0;
    Taper taperKind = Taper::Linear;
    MapFunction toPositionFn = nullptr;
    MapFunction toValueFn = nullptr;
    void* taperUser = nullptr;
    float dragSpeed = 1.0f;
    int steps = 0;
    bool pendingReset = false;
    bool firstMoveConsumed = false;
    bool mouseLock = true;
    bool showTooltip = true;
    TooltipSide side = TooltipSide::Auto;
    uint16_t frames = 0;
    uint16_t columns = 1;
    bool isProcedural = false;
    ProceduralShape shape = ProceduralShape::Dial;
    ProceduralStyle style;
    float startAngle = 130;
    float sweepAngle = 280;
};

} // namespace zr
