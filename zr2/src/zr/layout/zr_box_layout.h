#pragma once

#include "zr/layout/layout_animation_processor.h"
#include "zr/layout/widget_layout_action.h"
#include "zr/widget/zr_widget_array_based.h"

namespace zr {

class WidgetAnimationLayout;

// The linear container: lines its children up along one axis with the
// layout processor, and scrolls or clips them when they do not fit. Each
// child's parent-layout value holds its gap-drag value (a double: a size
// factor in adaptive mode, a fixed length in fixed mode).
class ZRBoxLayout : public ZRWidgetArrayBased {
    ZR_TYPED_OBJECT(ZRBoxLayout, ZRWidgetArrayBased)

public:
    static constexpr int kUnset = -5555;

    explicit ZRBoxLayout(LayoutAxis axis = LayoutAxis::X);
    // Ends the animation layout, then deletes the children while the child
    // array still exists.
    ~ZRBoxLayout() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    // Settings from the resource keys, then the widget's own keys.
    void onInflate(const InflateInfo& info) override;
    // The box places its children; their resource rectangles do not apply.
    void onInflateChild(ZRWidget*, const InflateInfo&) override {}

    // The wheel scrolls an overflowing box; presses on a gap drag it and
    // moves over gaps light them (zr_box_layout_events.cpp).
    bool onEvent(const WidgetEvent& event) override;

    std::string_view cssTypeName() const override { return "ZRBoxLayout"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

    void addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                          InvokeInfo info = InvokeInfo::Normal) override;
    void replaceChild(ZRWidget* newChild, ZRWidget* oldChild, InvokeInfo info = InvokeInfo::Normal) override;
    void removeChild(ZRWidget* child, InvokeInfo info = InvokeInfo::Normal) override;
    void deleteAllChildren() override;
    void removeAllChildren() override;

    // ---- Settings -------------------------------------------------------
    void setAxis(LayoutAxis axis) override;
    LayoutAxis getAxis() const override { return settings.axis; }
    // Explicit spacing in design units (kUnset for none).
    virtual void setSpacing(int value);
    // An explicit spacing already in pixels, taken as it is at every UI
    // scale (a list box hands its rows' spacing on this way).
    void setPixelSpacing(int px);
    int getSpacing() const { return settings.explicitSpacing ? spacing : kUnset; }
    // The spacing in effect, in pixels: the explicit one or the style
    // context's default at the UI scale, else the CSS gap.
    int getCalculatedSpacing() const;
    int calculateSpacing() const;
    void setCrossAxisSize(CrossAxisSize v) { setSetting(settings.crossAxisSize, v, 2); }
    CrossAxisSize getCrossAxisSize() const { return settings.crossAxisSize; }
    void setCrossAxisAlign(CrossAxisAlign v) { setSetting(settings.crossAxisAlign, v, 2); }
    CrossAxisAlign getCrossAxisAlign() const { return settings.crossAxisAlign; }
    void setLayoutOverflow(LayoutOverflow v) { setSetting(settings.overflow, v, 2); }
    LayoutOverflow getLayoutOverflow() const { return settings.overflow; }
    void setMainAxisDistribution(LayoutDistribution v) { setSetting(settings.distribution, v, 3); }
    LayoutDistribution getMainAxisDistribution() const { return settings.distribution; }
    void setMainAxisAlign(MainAxisAlign v) { setSetting(settings.mainAxisAlign, v, 2); }
    MainAxisAlign getMainAxisAlign() const { return settings.mainAxisAlign; }
    void setReverseLayoutOrder(bool v) { setSetting(settings.reverse, v, 2); }
    bool getReverseLayoutOrder() const { return settings.reverse; }
    void setIgnoreMaxMain(bool v) { setSetting(settings.ignoreMaxMain, v, 3); }
    bool getIgnoreMaxMain() const { return settings.ignoreMaxMain; }
    void setIgnoreMaxCross(bool v) { setSetting(settings.ignoreMaxCross, v, 3); }
    bool getIgnoreMaxCross() const { return settings.ignoreMaxCross; }
    void setGapDragMode(LayoutGapDrag mode);
    LayoutGapDrag getGapDragMode() const { return settings.gapDrag; }
    void setPaintOverflowFadeout(bool v);
    bool getPaintOverflowFadeout() const { return settings.paintOverflowFadeout; }
    void setPaintSpaces(bool v);
    bool getPaintSpaces() const { return settings.paintSpaces; }
    void setValidateOnResize(bool v) { settings.validateOnResize = v; }
    bool getValidateOnResize() const { return settings.validateOnResize; }

    // ---- Gap-drag values ------------------------------------------------
    double getGapDragScale(ZRWidget* child) const;
    void setGapDragScale(ZRWidget* child, double value);
    double initialGapDragScale() const { return settings.gapDrag == LayoutGapDrag::Adaptive ? 1.0 : 0.0; }

    // ---- Gap dragging (gap_drag.cpp) ------------------------------------
    // The child before the gap under point (box coordinates, children's
    // space), or null. The zone is the spacing widened to the hit size.
    ZRWidget* hitTestGap(qk::Vec2T<int> point, bool touch) const;
    // A point on a gap makes the box itself the target, not a child.
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    // Over a gap that can be dragged, or during a gap drag: "move" where
    // gaps cross, else the column or row resize cursor (gap_hot.cpp).
    MouseCursor onGetMouseCursor() override;
    // Half the widening of a gap's hit zone on each side.
    int gapHitHalf(bool touch) const;
    // Where the gap after a child begins along the main axis: the end of
    // the box the layout gave it, with borders and margins that lie outside
    // its rectangle.
    int gapStart(const ZRWidget* child) const;
    // The pointer's distance past the start of gapChild's gap.
    int gapDragOffset(qk::Vec2T<int> point, const ZRWidget* gapChild) const;
    // Resizes gapChild and its next shown neighbour so that gapChild ends
    // offset before the pointer, within both children's sizes; a box that
    // runs the drag moves the crossing inner gaps along.
    void gapDragMove(ZRWidget* gapChild, qk::Vec2T<int> point, int offset, bool touch);

    // ---- The context's drag and lit gap (gap_hot.cpp) --------------------
    static void gapDragStop();
    static void setGapDragOwner(ZRBoxLayout* box);
    static void setGapHotOwner(ZRBoxLayout* box);
    // The pointer left the lit gap: it fades out.
    static void clearHotGap();
    // Advances the highlight fade; true while it needs more frames.
    static bool tickGapHighlight();
    // The box that runs the drag (dragging) or owns the lit gap: this box or
    // one containing it; null otherwise.
    ZRBoxLayout* getGapOwner(bool dragging) const;
    // Lights the gap after gapChild (null clears); an enclosing
    // perpendicular box whose gap crosses it takes over.
    void setHotGap(ZRWidget* gapChild, qk::Vec2T<int> point, bool touch);
    // Begins dragging the gap after gapChild at point (children's space).
    void gapDragStart(qk::Vec2T<int> point, ZRWidget* gapChild, bool touch);
    void gapDragMove(qk::Vec2T<int> point, bool touch);
    // How lit the gap after child is, 0 when it is not the lit one.
    float gapHighlightAmount(const ZRWidget* child) const;
    void invalidateHotGap();
    // The gap child of a perpendicular box inside child whose gap lies under
    // pointInChild (child's own coordinates); the outermost such box wins.
    ZRWidget* findInnerGapDragWidget(ZRWidget* child, qk::Vec2T<int> pointInChild, bool touch) const;
    // An enclosing perpendicular box whose gap crosses this box's gap at
    // point; outPoint and outGap give the point and gap in that box.
    ZRBoxLayout* findOuterCrossingLayout(qk::Vec2T<int> point, bool touch, qk::Vec2T<int>& outPoint,
                                         ZRWidget*& outGap) const;
    bool isGapDragOwner() const { return settings.gapDragOwner; }
    bool isHotGapOwner() const { return settings.hotGapOwner; }

    // ---- Painting (zr_box_layout_paint.cpp) --------------------------------
    // The CSS column rule (axis x) or row rule (axis y) in pixels.
    struct GapRule {
        int width = 0;
        qk::Color color;
    };
    GapRule resolveGapRule() const;
    GapRule resolveGapRule(WidgetState state) const;
    // The automatic state without pressed and hovered.
    WidgetState gapRuleRestingState() const;
    static qk::Color blendGapRuleColor(qk::Color a, qk::Color b, float t);
    // The gap rules between the children from firstChild on.
    virtual void paintSpaces(DrawList* list, const qk::RectT<int>& clip, ZRWidget* firstChild);
    void paintHotGap(DrawList* list, const qk::RectT<int>& clip, ZRWidget* firstChild);
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

    // ---- Child animations (zr_box_layout_animation.cpp) ------------------
    // Grows a child in; fromZero restarts it at size 0. A gone child is
    // made visible first.
    void animateChildExpand(ZRWidget* child, bool fromZero, qk::Easing easing, double duration);
    // Shrinks a child out, then applies endAction.
    void animateChildContract(ZRWidget* child, ContractEndAction endAction, qk::Easing easing, double duration);
    // Moves a child smoothly to its new size.
    void animateChildResize(ZRWidget* child, qk::Easing easing, double duration);
    void abortChildAnimation(ZRWidget* child);
    void abortAllChildAnimations() { deleteAnimationObject(); }
    void freezeUnfreezeLayoutAnimation(bool freeze);
    void addAnimationOject();
    void deleteAnimationObject();
    bool isChildAnimating(const ZRWidget* child) const;
    bool isChildAnimating(const ZRWidget* child, bool& contracting) const;
    bool isChildAnimating(const ZRWidget* child, double& expansion) const;
    bool isChildAnimating(const ZRWidget* child, bool& contracting, double& expansion) const;
    bool hasChildAnimations() const;
    bool hasChildAnimations(bool& frozen) const;
    WidgetAnimationLayout* getAnimationLayout() const { return animation; }
    // The animation layout tells the box it has stopped.
    void forgetAnimationLayout(const WidgetAnimationLayout* layout) {
        if (animation == layout) animation = nullptr;
    }

    // ---- Layout order ---------------------------------------------------
    ZRWidget* getFirstInLayoutOrder() const { return settings.reverse ? getLastChild() : getFirstChild(); }
    ZRWidget* getLastInLayoutOrder() const { return settings.reverse ? getFirstChild() : getLastChild(); }
    ZRWidget* getNextInLayoutOrder(const ZRWidget* child) const {
        return settings.reverse ? child->getPrevSibling() : child->getNextSibling();
    }
    ZRWidget* getPrevInLayoutOrder(const ZRWidget* child) const {
        return settings.reverse ? child->getNextSibling() : child->getPrevSibling();
    }
    ZRWidget* getFirstNonCollapsedWidget() const { return skipGone(getFirstInLayoutOrder(), true); }
    ZRWidget* getLastNonCollapsedWidget() const { return skipGone(getLastInLayoutOrder(), false); }
    ZRWidget* getNextNonCollapsedWidget(const ZRWidget* child) const {
        return skipGone(getNextInLayoutOrder(child), true);
    }
    ZRWidget* getPrevNonCollapsedWidget(const ZRWidget* child) const {
        return skipGone(getPrevInLayoutOrder(child), false);
    }
    // The first shown child whose main-axis end reaches the start of r.
    ZRWidget* getFirstVisibleWidget(const qk::RectT<int>& r) const;
    // The interactable child under or nearest to (x, y) along the main axis.
    ZRWidget* findClosestInteractableWidget(int x, int y) const;

    // Where a child of that size and gravity would land if inserted at index
    // (in layout order, gone children counted); nothing moves.
    qk::RectT<int> predictChildRect(const PreferredSize& preferredSize, Gravity gravity, int index,
                                    double scale) const {
        return LayoutProcessor::predictChildRect(this, {preferredSize, int(gravity), scale}, index);
    }

    // ---- Layout pass ----------------------------------------------------
    LayoutProcessor::Params makeParams() const;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void validateLayout();
    virtual void validateLayout(SizeConstraints constraints);
    bool isLayoutDirty() const { return settings.layoutDirty; }
    // Lays out when dirty and advances a highlight or drag this box owns.
    void onProcess(const ProcessProps&) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;

    // ---- Scrolling ------------------------------------------------------
    virtual void setOverflowScroll(int offset, bool clamp);
    int getOverflowScroll() const { return overflowScroll; }
    int getOverflowRange() const { return overflowRange; }
    void scrollTo(qk::Vec2T<int64_t> position, bool clamp) override;
    qk::Vec2T<int> getChildTranslation() const override;
    ScrollInfo getScrollInfo() const override;

private:
    struct Settings {
        bool layoutDirty = false;
        CrossAxisSize crossAxisSize = CrossAxisSize::Gravity;
        CrossAxisAlign crossAxisAlign = CrossAxisAlign::Center;
        LayoutOverflow overflow = LayoutOverflow::Scroll;
        LayoutDistribution distribution = LayoutDistribution::Gravity;
        MainAxisAlign mainAxisAlign = MainAxisAlign::Start;
        LayoutGapDrag gapDrag = LayoutGapDrag::Off;
        LayoutAxis axis = LayoutAxis::X;
        bool reverse = false;
        bool paintOverflowFadeout = false;
        bool paintSpaces = true;
        bool explicitSpacing = false;
        bool pixelSpacing = false;
        bool validateOnResize = false;
        bool ignoreMaxMain = false;
        bool ignoreMaxCross = false;
        bool hotGapOwner = false;
        bool gapDragOwner = false;
    };

    template <typename T> void setSetting(T& field, T value, LayoutInvalidation level) {
        if (field == value) return;
        field = value;
        invalidateLayout(level, true);
    }
    ZRWidget* skipGone(ZRWidget* w, bool forward) const;
    void beginGapDrag(qk::Vec2T<int> point, ZRWidget* gapChild, bool touch);
    bool onWheel(const WidgetEvent& event);
    bool onGapPointerEvent(const WidgetEvent& event);
    // The two children beside a dragged gap as the current layout sizes them.
    struct GapPair {
        int lenA = 0, lenB = 0;
        double advA = 0, advB = 0; // what each moved the run on
    };
    void adaptiveGapDragMove(ZRWidget* gapChild, ZRWidget* next, int target, const LayoutProcessor::Params& params,
                             const GapPair& measured);
    // Calls fn(child, main end) for each painted gap from firstChild on, in
    // children's space, stopping past the visible part.
    template <class Fn> void forEachPaintedGap(const qk::RectT<int>& clip, ZRWidget* firstChild, Fn fn) const;
    // The quad of a gap of the given thickness after a child ending at end.
    qk::RectT<int> gapQuad(int end, int thickness) const;
    WidgetRunIterator beginLayoutOrder() const;
    // The padding rectangle with x as the main axis.
    qk::RectT<int> localPaddingRect() const;

    // Created on the first child animation and started on the animation
    // manager; the box deletes it when no animation is left.
    WidgetAnimationLayout* animation = nullptr;
    Settings settings;
    int spacing = kUnset;
    int overflowRange = 0;
    int overflowScroll = 0;
};

} // namespace zr
