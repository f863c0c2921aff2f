#pragma once

#include "qk/math/color.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <vector>

namespace zr {

class ResourceEditorData;
class WindowDesigner;

// What a drag on the design surface writes: the widgets' rectangles and/or
// their minimum, preferred or maximum layout sizes. Any mix may be on.
using SizingTarget = uint32_t;
namespace sizing_target {
inline constexpr SizingTarget kRect = 1, kMin = 2, kPref = 4, kMax = 8;
} // namespace sizing_target

// 0 none, 1 a move by the body, 2 to 9 the eight handles from the top left
// corner, row by row, to the bottom right one.
enum class DragSizing : int { None = 0, Move, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };
enum class OverlayPaint : int { Primary = 0, Selected, Parent, Hover };
enum class NudgeDirection : int { Left = 0, Right, Up, Down };

// The colours the surface paints its marks with.
struct DesignTheme {
    qk::Color cornerMarks{0, 0, 0, 255};
    qk::Color parent{100, 100, 100, 77};
    qk::Color primary{255, 255, 255, 255};
    qk::Color secondary{255, 255, 255, 178};
    qk::Color hover{100, 100, 100, 178};
    qk::Color handleFill{255, 255, 255, 255};
    qk::Color handleStroke{0, 0, 0, 153};
};

// The design surface: it hosts the document's build container, finds the
// resource widget under the pointer, draws the hover, selection and parent
// outlines and the sizing handles over the live widgets, and moves, resizes
// and nudges the selected widgets. The result goes into the resource text
// as their "rect" and "lp" when a drag ends (or per nudge), one undo step
// each.
class ContentContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ContentContainer, ZRWidget)

public:
    // A widget's local space as seen from the container: container point =
    // origin + scale * local point.
    struct LocalSpace {
        qk::Vec2T<double> origin{0, 0};
        double scale = 1.0;
        qk::Vec2T<double> toLocal(qk::Vec2T<int> p) const {
            return {(p.x - origin.x) / scale, (p.y - origin.y) / scale};
        }
    };

    ContentContainer(ResourceEditorData& document, WindowDesigner* designer);

    std::string_view cssTypeName() const override { return "ContentContainer"; }

    ZRWidget* getSelectableWidgetAt(qk::Vec2T<int> point) const;
    DragSizing hitTestHandle(qk::Vec2T<double> localPoint, double scale) const;
    qk::RectT<double> getHandleRect(DragSizing kind, double scale) const;
    bool isHandleVisible(DragSizing) const { return sizingTarget != 0; }
    double getSizingHandleWidth() const;
    double getBorderStrokeWidth() const;
    static MouseCursor cursorForSizingMode(DragSizing mode);

    void nudge(NudgeDirection direction);
    void updatePropertiesInSource();
    void updateSelectedWidget(SizingTarget target, bool rectNotSettable);
    SizingTarget getSizingTarget() const { return sizingTarget; }
    ResourceEditorData& getDocument() const { return document; }
    DragSizing getDragMode() const { return dragMode; }
    // The new layout sizes after a handle drag to rect (pixels).
    LayoutParams updateLayoutParamsFromRect(const LayoutParams& params, const qk::RectT<int>& rect) const;
    static bool dragIncludesWidget(SizingTarget target, const ZRWidget* primaryParent, const ZRWidget* widget);
    LocalSpace localSpaceOf(const ZRWidget* widget) const;

    bool onEvent(const WidgetEvent& event) override;
    // As large as the design it hosts, which fills it.
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    MouseCursor onGetMouseCursor() override;
    // A drag whose pointer capture ends early still writes what it moved.
    void onCaptureChanged(bool captured) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool flag) const override;

private:
    struct Dragged {
        WidgetSafePtr widget;
        qk::RectT<int> rect;
        LayoutParams params;
    };

    ZRWidget* findSelectableWidgetAtRecursive(const ZRNode* node, qk::Vec2T<int> point) const;
    void captureInitialDragState(ZRWidget* primary);
    void handleDragMouseDown(qk::Vec2T<int> point, ZRWidget* primary);
    void handleDragMouseMove(qk::Vec2T<int> point);
    void handleDragMouseUp();
    bool handlePress(const WidgetEvent& event);
    void updateHover(qk::Vec2T<int> point);
    // A point of the primary's initial local space in its parent's space.
    qk::Vec2T<double> initialLocalToParent(qk::Vec2T<double> local) const;
    const DesignTheme* theme() const;
    void paintCornerMarks(DrawList& list) const;
    void paintWidgetOverlay(DrawList& list, const ZRWidget* widget, OverlayPaint kind, bool minimum) const;
    void paintOverlayRect(DrawList& list, const qk::RectT<double>& rect, OverlayPaint kind, double scale) const;
    void paintSizerOverlay(DrawList& list, double scale) const;

    ResourceEditorData& document;
    WindowDesigner* designer;
    WidgetSafePtr hovered;
    SizingTarget sizingTarget = sizing_target::kRect;
    bool rectNotSettable = false;
    DragSizing dragMode = DragSizing::None;
    DragSizing hoveredHandle = DragSizing::None;
    DragSizing pressedHandle = DragSizing::None;
    qk::Vec2T<double> dragStart{0, 0};
    qk::RectT<int> initialRect;
    LocalSpace initialSpace;
    LayoutParams initialParams;
    std::vector<Dragged> dragged;
    bool captured = false;
};

} // namespace zr
