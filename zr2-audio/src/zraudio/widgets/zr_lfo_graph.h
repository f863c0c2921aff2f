/*
 * The widget shows one of two shapes: its own editShape while editable is set, otherwise the
 * borrowed shownShape, and shown() makes that choice. Selection, drag, rubber band and menu state
 * are plain members beside it, so the private pointer handlers, the public editing calls and the
 * painting all work on the same fields. Menu entries live in a source the widget owns and lends
 * out through contextMenuItems().
 */
#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/dsp/lfo_shape.h"

#include <memory>

namespace zr {

// Only declared here, so a unique_ptr to it can be destroyed only where the full type is known;
// that is why the destructor below is declared and not defined in this header.
class MenuItemSource;

// A breakpoint LFO shape drawn as a bipolar curve; when editable, points are
// added, removed, selected and dragged, segments bent, neighbourhoods moved
// with a smooth falloff, steps and ramps painted into grid cells, and one
// point marked. The owner hears every edit through onShapeChange.
class ZRLfoGraph : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLfoGraph, ZRWidget)

public:
    using LfoShape = dsp::synth::LfoShape;
    // Sizes both the curve samples and the selection flags, so it is also the upper bound for a
    // selectable point index: 0 to 255.
    static constexpr int kSamples = 256;
    static constexpr ZRID kExtraItemId = 0x98160c33u;
    static constexpr ZRID kNodeItemBase = 0x6c700000u;

    ZRLfoGraph();
    ~ZRLfoGraph() override;

    static ZRID lfoRadioItemId(int i);
    static float plottedValue(const LfoShape& shape, int direction, float x);
    static void bendAllSegments(LfoShape& shape, float amount, bool rising);

    void setEditable(bool on);
    void setEditShape(const LfoShape& shape);
    void setDirection(int d);
    void setPhase(float p);
    float regen();
    void reportEdit();
    // Returns null while the graph is not editable and no shape has been assigned. The pointer to
    // editShape is valid only as long as the widget.
    const LfoShape* shown() const { return editable ? &editShape : shownShape; }

    float relativeWeight(int a, int b) const;
    float moveRelativeBy(int anchor, float dy);
    float moveSelectedBy(float dy);
    // The range test lets callers pass -1 for no point, or an index past the flags, and get false
    // instead of a read outside the array.
    bool isSelected(int i) const { return i >= 0 && i < kSamples && selected[i]; }
    int numSelected() const { return selectedCount; }
    void clearSelection();
    void selectWithin(qk::Vec2T<int> a, qk::Vec2T<int> b);

    qk::RectT<float> plotArea() const;
    qk::Vec2T<float> screenOf(const LfoShape::Point& p, int c = 1) const;
    int nodeAt(qk::Vec2T<float> point) const;
    int nearestNode(qk::Vec2T<float> point) const;
    int segmentAt(float x) const;
    void setBoundaryPoint(float x, float y, bool isStart, bool sameCell);
    void paintCell(int cell, float y);
    // Fills the context menu's entries; the menu window shows them.
    bool prepareContextMenu(qk::Vec2T<float> at);
    // The widget keeps ownership; callers must not delete the result or hold it beyond the
    // widget's life.
    MenuItemSource* contextMenuItems() const { return menuSource.get(); }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;

    // Not owned: whoever sets it must keep the shape alive for as long as it can be shown.
    const LfoShape* shownShape = nullptr;
    LfoShape editShape;
    qk::Color lineColor{200, 200, 200};
    qk::Color gridColor{64, 64, 80};
    qk::Color nodeColor{255, 255, 255};
    qk::Color playheadColor{255, 255, 255};
    float lineWidth = 1.6f;
    qk::Function<void(const LfoShape&)> onShapeChange;
    int cycles = 2;
    int direction = 0;
    int gridX = 8, gridY = 4;
    bool samplesValid = false;
    bool editable = false;
    int paintMode = 0;
    int dragCell = -1;
    // Like the other drag, anchor and menu indices, it starts at -1, which no valid index equals.
    int dragNode = -1;
    int dragCurve = -1;
    float curveAtDragStart = 0, dragStartY = 0, dragStartValue = 0;
    float phase = -1;
    float samples[kSamples] = {};
    bool selected[kSamples] = {};
    // numSelected() returns this without looking at the flags, so code that writes selected must
    // adjust the count in the same step.
    int selectedCount = 0;
    bool rubberBand = false;
    int relativeAnchor = -1;
    qk::Vec2T<int> bandStart, bandEnd;
    // A borrowed array of C strings, with its length in optionCount; the widget holds just the
    // pointer, so the array must outlive its use.
    const char* const* optionLabels = nullptr;
    int optionCount = 0;
    qk::Function<int()> getSelectedOption;
    qk::Function<void(int)> onOptionChosen;
    qk::ImmutableString extraMenuLabel;
    qk::Function<bool()> extraMenuChecked;
    qk::Function<void()> extraMenuAction;
    qk::Function<int(int, qk::ImmutableString*, int)> nodeMenuEntries;
    qk::Function<void(int, int)> onNodeMenuAction;
    int nodeMenuCount = 0;
    int menuNode = -1;

private:
    float unit(float designUnits) const { return dimConv().scaleFloat(designUnits); }
    float levelAt(float y) const;
    float positionAt(float x) const;
    qk::Vec2T<float> snapped(qk::Vec2T<float> v, bool alt) const;
    void edited();
    bool onMenuClick(const WidgetEvent& event);
    void onPress(const WidgetEvent& event);
    void onDrag(const WidgetEvent& event);
    bool onRelease();
    void paintAt(qk::Vec2T<float> at);
    void dragPoint(qk::Vec2T<float> at, bool alt);
    void dragSegment(float y, bool alt);
    void paintGrid(DrawList* list, const qk::RectT<float>& p) const;
    void paintOverlays(DrawList* list, const qk::RectT<float>& p) const;

    std::unique_ptr<MenuItemSource> menuSource;
    int fixedMenuItems = 0;
};

} // namespace zr
