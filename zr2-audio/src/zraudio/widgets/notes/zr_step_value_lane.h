/*
 * Declares a lane that stores no step values itself: it finds columns, row and model through grid
 * and reaches the values through channel. The colours and settings are public and read at paint
 * time, so changing one needs an invalidate to show.
 */
#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/notes/step_value_channel.h"

namespace zr {

class ZRStepGrid;

// Bars under a step grid, one per column, showing a chosen value of the
// cells in the grid's current row; a drag over the bars writes new values.
class ZRStepValueLane : public ZRWidget {
    ZR_TYPED_OBJECT(ZRStepValueLane, ZRWidget)

public:
    ZRStepValueLane();
    ~ZRStepValueLane() override;

    std::string_view cssTypeName() const override { return "ZRStepValueLane"; }
    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onCaptureChanged(bool captured) override;

    int shownRow() const;
    int colX(int step) const;
    int stepAtX(int x) const;
    int barTop() const;
    int barBottom() const;
    int valueAt(int y, bool alt) const;
    void paintAt(int x, int y, bool alt);
    void endStroke();

    qk::Function<void()> onEdited;
    qk::Color backgroundColor{0x2B, 0x2B, 0x2B};
    qk::Color lineColor{0x22, 0x22, 0x22};
    qk::Color barColor{0xB4, 0xB4, 0xB4};
    qk::Color selectedBarColor{0xF2, 0xF2, 0xF2};
    qk::Color offMarkerColor{0x80, 0x80, 0x80};
    qk::Color offZoneColor{0, 0, 0, 0x30};
    qk::Color textColor{0xE0, 0xE0, 0xE0};
    qk::Color playColumnColor{0xFF, 0xFF, 0xFF, 0x1C};
    float barInset = 3.0f;
    // Share of the lane's height given to the off zone, used only if the channel has one: 0.18 of
    // 100 pixels leaves the bars ending at 82.
    float offZoneFraction = 0.18f;
    StepValueChannel channel = StepValueChannel::velocity();
    // Not owned; while it is null the lane paints only its background and ignores events.
    ZRStepGrid* grid = nullptr;
    // A row from 0 up replaces the grid's highlighted row; a negative one follows it.
    int rowOverride = -1;

    bool stroking = false;
    // Column from which the next drag point fills; -1 at the start of a stroke.
    int lastStep = -1;
    int currentStep = -1;
    // Value last written, with -1 meaning off; shown as text while stroking.
    int currentValue = 0;

private:
    seq::StepEditModel* model() const;
    float lineWidth() const;
    bool rowAccepted(int row) const;
    void paintBars(DrawList* list, int row);
    void paintCurrentValue(DrawList* list);
    bool paintStroke(const WidgetEvent& event);
};

} // namespace zr
