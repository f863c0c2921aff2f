#pragma once

#include "qk/container/function.h"
#include "qk/container/link_list.h"
#include "qk/math/dimension_converter.h"
#include "qk/math/edge_inset.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/input/mouse_cursor.h"
#include "zr/object/typed_object.h"
#include "zr/object/zr_value.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/resource/property/widget_type_properties.h"
#include "zr/styling/css/css_node.h"
#include "zr/widget/item_index.h"
#include "zr/widget/paint_props.h"
#include "zr/widget/preferred_size.h"
#include "zr/widget/widget_enums.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zoom_info.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class BitmapFragment;
class DrawList;
enum class PanningSource : int;
struct ProcessProps;
struct InflateInfo;
struct WidgetContextState;
struct WidgetCSSPainter;
class ZRTooltip;
namespace css {
struct ComputedStyle;
} // namespace css

// Bits of ZRWidget::flags.
namespace wflag {
inline constexpr int kGroupRoot = 0, kFocusable = 1, kClickByKey = 2, kKeyClickPress = 3, kIgnoreInput = 4,
                     kIgnoreDirectInput = 5, kNoChildInput = 6, kDying = 7, kDeleting = 8, kHasTouches = 9,
                     kPrefSizeValid = 10, kNoWindowActivate = 11, kHoverOnlyPressed = 12, kPanInProgress = 13,
                     kWantLongClick = 14, kVisibility = 15, kClampHitX = 18, kClampHitY = 19,
                     kEventsSuspended = 20, kFontSpecValid = 21, kNeedsPaint = 22, kChildNeedsPaint = 23,
                     kChildFontInvalid = 24, kCssDirty = 25, kChildCssDirty = 26, kLayoutOnState = 27,
                     kRestyleDescendants = 28, kHasTransition = 29, kHasAnimation = 30, kNoBackground = 31,
                     kParentBackground = 32, kChildArray = 33, kInProcess = 34, kInitDone = 35,
                     kTextSelectPress = 36, kNoInheritFont = 37, kAncestorInlineFont = 38, kNoKeyFocus = 39,
                     kNoKeyFocusChildren = 40, kInheritCursor = 41, kChainMark = 42, kGroupOpacity = 43,
                     kStyleRoot = 44, kFocusChain = 45, kHoverChain = 46, kCaptureChain = 47,
                     kNoDefaultFocus = 48, kHasScroller = 49, kCacheDrawList = 50, kLayoutLevel = 51,
                     kGravity = 56, kOverridePadding = 60, kHasTooltip = 61, kAddAtBack = 62,
                     kStyleChanged = 63;
} // namespace wflag

// Bits of ZRWidget::stateFlags.
namespace sflag {
// kTextDecoration: seven bits of text-decoration lines (bit 1 underline,
// bit 2 overline, bit 3 line-through) right above the 22 state bits.
inline constexpr int kOwnProcessRunning = 0, kState = 1, kTextDecoration = 23, kCssRelevance3 = 30,
                     kRecheckDescendants = 31,
                     kTransitionState = 32, kTransitionStateValid = 54, kFixedCssType = 55,
                     kCssRelevance0 = 56, kCssRelevance1 = 57, kCssRelevance2 = 58, kOutOfFlow = 59,
                     kRelative = 60, kMarginOutside = 61, kBorderOutside = 62, kScrollSearchStop = 63;
} // namespace sflag

// Where a widget's rectangle lies against its parent's edges, per gravity.
struct GravityRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const GravityRect&) const = default;
};

// What a widget's tooltip shows: a text, or a tooltip the widget made
// itself, which the tooltip manager then owns.
struct TooltipContent {
    qk::ImmutableString text;
    ZRTooltip* custom = nullptr;
};

// Per axis the range a widget scrolls over and where it stands; it scrolls
// on an axis whose max is above its min. All zero: not scrollable.
struct ScrollInfo {
    struct Axis {
        int64_t min = 0, max = 0, position = 0;
        bool isScrollable() const { return max > min; }
    };
    Axis x, y;
};

// How a widget wants its scroller to treat wheel and pan input.
struct ScrollOptions {
    // optionFlags: no rubber band past the edges and no bounce after a fling.
    static constexpr uint16_t kNoOverscroll = 1u << 8;
    // lockFlags: pans and smooth scrolls keep to their dominant axis.
    static constexpr uint8_t kLockDominantAxis = 1;

    double wheelSensitivity = 1.0;
    uint16_t optionFlags = 0;
    uint8_t lockFlags = 0;
};

// The base of every element of the user interface: a node of a retained tree
// that owns its children, has a rectangle in its parent's coordinates, flags,
// state, opacity, padding, a cached preferred size, a CSS node, listeners and
// event handlers. UI thread of its context only; created and deleted with
// that context current.
class ZRWidget : public TypedObject {
    ZR_TYPED_OBJECT(ZRWidget, TypedObject)

public:
    using EventHandler = qk::Function<bool(ZRWidget*, const WidgetEvent&)>;
    struct EventHandlerEntry {
        EventHandler handler;
        uint64_t id = 0;
        // Tells entries apart when removals move them.
        uint64_t serial = 0;
    };
    static constexpr uint16_t kNoHandle = 0xFFFF;

    ZRWidget();
    ZRWidget(const ZRWidget&) = delete;
    ZRWidget& operator=(const ZRWidget&) = delete;
    ~ZRWidget() override;

    // The reflected properties every widget class starts from (built once).
    static WidgetTypeProperties& staticTypeProperties();
    virtual WidgetTypeProperties& getTypeProperties() const { return staticTypeProperties(); }

    // ---- Tree (virtual part) ------------------------------------------------
    virtual void addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                  InvokeInfo info = InvokeInfo::Normal);
    virtual void addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                         InvokeInfo info = InvokeInfo::Normal);
    virtual void removeChild(ZRWidget* child, InvokeInfo info = InvokeInfo::Normal);
    virtual void replaceChild(ZRWidget* newChild, ZRWidget* oldChild, InvokeInfo info = InvokeInfo::Normal);
    virtual void deleteAllChildren();
    virtual void removeAllChildren();

    virtual ZRID cssTypeId() const { return makeZRID(cssTypeName()); }
    virtual std::string_view cssTypeName() const { return "ZRWidget"; }
    virtual float childUIScale() const { return uiScale; }
    virtual void applyCSSEffectiveLetterSpacing(float) {}
    virtual void applyCSSEffectiveWordSpacing(float) {}
    virtual void applyCSSEffectiveLineHeight(float) {}
    virtual void applyCSSEffectiveTextTransform(uint8_t, uint16_t) {}

    // ---- Hooks ----------------------------------------------------------------
    virtual bool onEvent(const WidgetEvent&) { return false; }
    virtual void onProcess(const ProcessProps&) {}
    virtual void onProcessAfterChildren() {}
    virtual void onProcessStates() {}
    virtual void onPaint(DrawList*, PaintProps&, const qk::RectT<int>&) {}
    // Whether onPaint reads the hover or press state itself. A widget that
    // answers false is repainted when those change only if its style has
    // variants for them.
    virtual bool paintsPointerState() const { return true; }
    virtual void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect);
    virtual void onFontChanged() {}
    virtual void onFocusChanged(bool, FocusReason) {}
    virtual void onVisibilityChanged() {}
    virtual void onCaptureChanged(bool) {}
    virtual ZRWidget* takePriorFocusHint() { return nullptr; }
    virtual ZRWidget* resolveFocusRedirect(FocusReason) { return this; }
    virtual void onHoverChanged(bool, bool) {}
    virtual void onChildAdded(ZRWidget*, InvokeInfo) {}
    virtual void onChildRemove(ZRWidget*, InvokeInfo) {}
    virtual void onChildRemoved(ZRWidget*, InvokeInfo) {}
    virtual void onChildVisibilityChanged(ZRWidget*, Visibility) {}
    virtual void onInit() {}
    virtual void onAdded(InvokeInfo) {}
    virtual void onRemove(InvokeInfo) {}
    virtual void onRemoved(ZRWidget*, InvokeInfo) {}
    virtual void onDie() {}
    virtual void onMoved(qk::Vec2T<int>) {}
    virtual void onResized(qk::Vec2T<int> oldSize);
    virtual LayoutInvalidation onInvalidateLayout(LayoutInvalidation level);
    virtual void onUIScaleChanged(float) {}
    virtual void onScroll(qk::Vec2T<int64_t>, qk::Vec2T<int64_t>) {}
    // Places a child made from a resource inside the padding rectangle.
    // Reads the keywords every widget understands from its resource node and
    // adds the widget to the inflation target. Overrides read their own
    // keywords first and then call this.
    virtual void onInflate(const InflateInfo& info);
    virtual void onInflateChild(ZRWidget* child, const InflateInfo& info);
    virtual void onChildrenInflated(const InflateInfo&) {}
    virtual void onInvalidateRoot() {}
    virtual MouseCursor onGetMouseCursor() { return {}; }
    virtual ItemIndex onGetItemIndex() { return ItemIndex::kInvalidIndex; }
    virtual HitStatus getHitStatus(qk::Vec2T<int> point, bool flag) const;
    virtual ZRWidget* getContentRoot() { return this; }
    virtual bool onScrollCorrection(ZRWidget*, qk::Vec2T<int>) { return false; }
    virtual ZRWidget* getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const;
    virtual ZRWidget* getEventDestination() const { return parent; }
    virtual qk::Vec2T<int> getChildTranslation() const { return {}; }
    virtual void scrollTo(qk::Vec2T<int64_t>, bool) {}
    virtual ScrollInfo getScrollInfo() const { return {}; }
    virtual ZoomInfo getZoomInfo() const { return {}; }
    virtual void setZoom(const qk::Vec2T<double>&, qk::Vec2T<int>, bool) {}
    virtual ZRWidget* getScrollRoot() { return this; }
    // The context's defaults (its wheel sensitivity) unless a widget differs.
    virtual ScrollOptions getScrollOptions() const;
    virtual bool startAnimationsAdded() { return false; }
    virtual bool startAnimationsDying() { return false; }
    virtual void setAxis(LayoutAxis) {}
    virtual LayoutAxis getAxis() const { return LayoutAxis::X; }
    virtual void setValue(int) {}
    virtual int getValue() const { return 0; }
    virtual void setValueDouble(double value) { setValue(int(value)); }
    virtual double getValueDouble() const { return double(getValue()); }
    virtual void setText(const qk::ImmutableString&) {}
    virtual qk::ImmutableString getText() const { return {}; }
    virtual ZRValue::Type getSyncType() const { return ZRValue::Null; }
    void setValueBool(bool on) { setValue(on ? 1 : 0); }
    bool getValueBool() const { return getValue() != 0; }
    virtual void setTextAlign(TextAlign) {}
    virtual TextAlign getTextAlign() const { return TextAlign::Undefined; }
    virtual bool getTooltip(TooltipContent* content) const;
    virtual bool wantsTextInput() const { return false; }
    virtual bool wantsKeyInput() const { return wantsTextInput(); }
    // A panel over the rest of its window that keeps Tab and the arrows
    // among its own widgets, as a window keeps them among its.
    virtual bool isFocusScope() const { return false; }
    virtual qk::RectT<int> getTextInputCaretRectInRoot() const { return {}; }
    virtual void applyMarkedText(std::string_view, std::string_view) {}
    virtual qk::RectT<int> getPaddingRect() const;
    virtual PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints);
    virtual PreferredSize onCalculatePreferredSize(SizeConstraints constraints);
    virtual FontSpec onCalculateFontSpec(FontSpec inherited, FontSpec inlineSpec);
    virtual PreferredSize getPreferredSize(SizeConstraints constraints);
    virtual bool applyCSSLayoutAffecting(const css::ComputedStyle*) { return false; }
    virtual void invokeUIScaleUpdate(float scale, bool force);
    virtual uint32_t getEditorHintsForChild(ZRWidget*) { return 0; }

    // ---- Flags -----------------------------------------------------------------
    bool getFlag(int bit) const { return (flags >> bit) & 1; }
    void setFlag(int bit, bool on) {
        flags = on ? flags | (uint64_t(1) << bit) : flags & ~(uint64_t(1) << bit);
    }
    bool getStateFlag(int bit) const { return (stateFlags >> bit) & 1; }
    void setStateFlag(int bit, bool on) {
        stateFlags = on ? stateFlags | (uint64_t(1) << bit) : stateFlags & ~(uint64_t(1) << bit);
    }

    uint8_t getTextDecorationLines() const { return uint8_t((stateFlags >> sflag::kTextDecoration) & 0x7F); }
    void setTextDecorationLines(uint8_t lines) {
        stateFlags = (stateFlags & ~(uint64_t(0x7F) << sflag::kTextDecoration)) |
                     (uint64_t(lines & 0x7F) << sflag::kTextDecoration);
    }

    bool isGroupRoot() const { return getFlag(wflag::kGroupRoot); }
    bool isFocusable() const { return getFlag(wflag::kFocusable); }
    void setIsFocusable(bool on) { setFlag(wflag::kFocusable, on); }
    bool getClickByKey() const { return getFlag(wflag::kClickByKey); }
    void setClickByKey(bool on) { setFlag(wflag::kClickByKey, on); }
    bool getWantLongClick() const { return getFlag(wflag::kWantLongClick); }
    void setWantLongClick(bool on) { setFlag(wflag::kWantLongClick, on); }
    bool getIgnoreInput() const { return getFlag(wflag::kIgnoreInput); }
    void setIgnoreInput(bool on) { setFlag(wflag::kIgnoreInput, on); }
    bool getIgnoreDirectInput() const { return getFlag(wflag::kIgnoreDirectInput); }
    void setIgnoreDirectInput(bool on) { setFlag(wflag::kIgnoreDirectInput, on); }
    bool getNoInputToChildren() const { return getFlag(wflag::kNoChildInput); }
    void setNoInputToChildren(bool on) { setFlag(wflag::kNoChildInput, on); }
    bool getPaintNoBackground() const { return getFlag(wflag::kNoBackground); }
    void setPaintNoBackground(bool on) { setFlag(wflag::kNoBackground, on); }
    bool getPaintParentBackground() const { return getFlag(wflag::kParentBackground); }
    void setPaintParentBackground(bool on) { setFlag(wflag::kParentBackground, on); }
    bool getNoDrawDefaultFocus() const { return getFlag(wflag::kNoDefaultFocus); }
    void setNoDrawDefaultFocus(bool on) { setFlag(wflag::kNoDefaultFocus, on); }
    bool getNoKeyFocus() const { return getFlag(wflag::kNoKeyFocus); }
    void setNoKeyFocus(bool on) { setFlag(wflag::kNoKeyFocus, on); }
    bool getNoKeyFocusChildren() const { return getFlag(wflag::kNoKeyFocusChildren); }
    void setNoKeyFocusChildren(bool on) { setFlag(wflag::kNoKeyFocusChildren, on); }
    bool getInheritMouseCursor() const { return getFlag(wflag::kInheritCursor); }
    void setInheritMouseCursor(bool on) { setFlag(wflag::kInheritCursor, on); }
    bool getInheritFont() const { return !getFlag(wflag::kNoInheritFont); }
    void setInheritFont(bool on);

    Visibility getVisibility() const { return Visibility((flags >> wflag::kVisibility) & 3); }
    Gravity getGravity() const { return Gravity((flags >> wflag::kGravity) & 15); }
    float getOpacity() const { return opacity; }
    const qk::RectT<int>& getRect() const { return rect; }
    ZRID getID() const { return id; }
    void setID(ZRID newId);
    ZRID getGroupID() const { return groupId; }
    void setGroupID(ZRID group) { groupId = group; }
    WidgetState getStateRaw() const { return WidgetState((stateFlags >> sflag::kState) & kWidgetStateMask); }
    bool hasState(WidgetState bits) const { return (uint32_t(getStateRaw()) & uint32_t(bits)) != 0; }
    void setState(WidgetState bits, bool on);
    void setStateRaw(WidgetState state);
    // The state with the bits the context derives (focused, hovered, pressed).
    WidgetState getAutoState(WidgetState extra = WidgetState::None) const;
    bool isDying() const;
    LayoutInvalidation getPendingLayoutLevel() const { return int((flags >> wflag::kLayoutLevel) & 3); }
    void clearPendingLayoutLevel() { setPendingLayoutLevel(0); }

    // ---- Tree queries ----------------------------------------------------------
    ZRWidget* getParent() const { return parent; }
    ZRWidget* getFirstChild() const { return asWidget(children.getHead()); }
    ZRWidget* getLastChild() const { return asWidget(children.getTail()); }
    ZRWidget* getNextSibling() const { return asWidget(siblingLink.getNext()); }
    ZRWidget* getPrevSibling() const { return asWidget(siblingLink.getPrev()); }
    int getChildCount() const { return children.getCount(); }
    ZRWidget* getChild(int index) const;
    int getIndexOfChild(const ZRWidget* child) const;
    bool isAncestorOf(const ZRWidget* other) const;
    ZRWidget* getParentRoot() const;
    int getDepthToRoot() const;
    bool hasNonDyingChildren() const;
    bool hasNonDyingSiblings() const;
    ZRWidget* getWidgetInternal(ZRID widgetId, const void* typeId = nullptr) const;
    template <typename T> T* findWidget(ZRID widgetId) const {
        return static_cast<T*>(getWidgetInternal(widgetId, T::staticTypeId()));
    }

    static ZRWidget* getFocusedWidget();
    static ZRWidget* getHoveredWidget();
    static ZRWidget* getCapturedWidget();
    static ZRWidget* getCapturedOrHoveredWidget();
    // Gives the focus to widget (null clears it); false when blocked or the
    // widget cannot take the focus.
    static bool setFocusedWidget(ZRWidget* widget, FocusReason reason, InvokeInfo info = InvokeInfo::Normal);
    static bool isAddRemoveBlocked();
    static void invalidateFocusChain();
    static void invalidateHoverChain();
    static void invalidateCaptureChain();
    static void invalidateStates();

    // ---- Event dispatch and input ----------------------------------------------
    // Hands the event here first, then along the destination list until
    // someone takes it; a receiver that deletes the widget also ends it.
    bool invokeEvent(WidgetEvent& event);

    // Pointer input as the viewport delivers it: self is that viewport's
    // root, positions are root-relative, and the current context is used.
    static bool invokeMouseDown(ZRWidget* self, qk::Vec2T<int> pos, ZRWidget* hit, MouseButton button,
                                int clickCount, ModifierKeys modifiers, bool touch);
    static bool invokeMouseDown(ZRWidget* self, qk::Vec2T<int> pos, MouseButton button, int clickCount,
                                ModifierKeys modifiers, bool touch);
    static bool invokeMouseDownFindInViewports(ZRWidget* self, qk::Vec2T<int> pos, MouseButton button,
                                               int clickCount, ModifierKeys modifiers, bool touch);
    static bool invokeMouseUp(ZRWidget* self, qk::Vec2T<int> pos, MouseButton button, ModifierKeys modifiers,
                              bool touch);
    static bool invokeMouseMove(ZRWidget* self, qk::Vec2T<int> pos, ModifierKeys modifiers, bool touch);
    static bool invokeMouseWheel(ZRWidget* self, qk::Vec2T<int> pos, qk::Vec2T<double> delta,
                                 ModifierKeys modifiers);
    static void invokeMouseCancel(ZRWidget* self);
    static void setCapturedWidget(ZRWidget* widget, MouseButton button, bool touch);
    void releaseCapture();
    static void setHoveredWidget(ZRWidget* widget, bool touch);
    static bool canInvokeClick(MouseButton button, ZRWidget* widget, qk::Vec2T<int> pos, bool touch);
    void maybeInvokeLongClickOrContextMenu(bool touch);
    static bool handlePanningOnMove(ZRWidget* widget, qk::Vec2T<int> delta, qk::Vec2T<int> maxMovedAbs,
                                    PanningSource source);
    void releaseScrollerPanning();
    // The state of the first started scroller from here up, 0 when none.
    int stopStartedScroller(bool stopAnimation);
    static void invalidatePressedState(ZRWidget* widget);
    static void setCancelClick(bool cancel);
    static bool getCancelClick();
    static qk::Vec2T<int> getMouseDownWidgetPos();
    static qk::Vec2T<int> getMouseMoveWidgetPos();
    static qk::Vec2T<int> getMouseDownRootPos();
    static qk::Vec2T<int> getMouseMoveRootPos();
    static void setMouseDownRootPos(qk::Vec2T<int> pos);
    static void setMouseMoveRootPos(qk::Vec2T<int> pos);
    static qk::Vec2T<int> getMouseMovedDistance();
    static qk::Vec2T<int> getMouseMaxMovedAbsDistance();
    static int getMouseMaxMovedDistanceSq();
    static void resetMouseMovedDistance();
    static qk::Vec2T<int> getPointerMovedDistance(const WidgetEvent& event);
    static void resetPointerMovedDistance(const WidgetEvent& event);
    bool isPointerHeld(const WidgetEvent& event) const;
    static bool isExtraTouchEvent(const WidgetEvent& event);

    // Touch entry points; the first contact also drives the pointer path.
    static bool invokeTouchDown(ZRWidget* self, qk::Vec2T<int> pos, uint64_t nativeId, ModifierKeys modifiers);
    static bool invokeTouchMove(ZRWidget* self, qk::Vec2T<int> pos, uint64_t nativeId, ModifierKeys modifiers);
    static bool invokeTouchUp(ZRWidget* self, qk::Vec2T<int> pos, uint64_t nativeId, ModifierKeys modifiers);
    static void invokeTouchCancel(ZRWidget* self, uint64_t nativeId);

    // Key entry points: events go to the focused widget, else to root.
    static bool invokeKey(ZRWidget* root, Key key, bool repeat, ModifierKeys modifiers, bool down, int character,
                          int unshiftedCharacter, Key physicalKey);
    static bool invokeChar(ZRWidget* root, int character, bool repeat, ModifierKeys modifiers);
    static bool handleKeyFocusNavigation(const WidgetEvent& event);
    static bool handleKeyFocusNavigation(ZRWidget* widget, Key key, bool repeat, ModifierKeys modifiers, bool down);

    // ---- Tooltip and cursor ----------------------------------------------------
    void setTooltipText(const qk::ImmutableString& text);
    qk::ImmutableString getTooltipText() const;
    MouseCursor getMouseCursor() const;

    ZRValue& getData() { return data; }
    const ZRValue& getData() const { return data; }
    ZRValue& getLayoutData() { return layoutData; }

    // ---- Life cycle ------------------------------------------------------------
    void setZ(WidgetZ z);
    void die();
    void reset();
    bool addListener(WidgetListener& listener) { return addListener(&listener); }
    bool addListener(WidgetListener* listener);
    void removeListener(WidgetListener& listener) { removeListener(&listener); }
    void removeListener(WidgetListener* listener);
    bool hasListener(const WidgetListener& listener) const { return listener.getList() == &listeners; }
    bool hasListener(const WidgetListener* listener) const { return listener && hasListener(*listener); }
    void addEventHandler(const EventHandler& handler, uint64_t handlerId);
    void removeEventHandler(uint64_t handlerId);
    void removeAllEventHandlers();
    bool invokeEventHandlers(const WidgetEvent& event);

    // ---- Geometry --------------------------------------------------------------
    void setRect(const qk::RectT<int>& newRect);
    void setRect(int x, int y, int w, int h) { setRect(qk::RectT<int>(x, y, w, h)); }
    qk::RectT<int> getPaintExtentsRect() const { return rect; }
    void setGravity(Gravity gravity);
    GravityRect getGravityRect() const;
    void setRectFromGravityRect(const GravityRect& g);
    static void applyDefaultGravityResize(ZRWidget* w, int dx, int dy, int dw, int dh);
    const qk::EdgeInset& getPadding() const { return padding; }
    void setPadding(const qk::EdgeInset& inset, InvokeInfo info = InvokeInfo::Normal);
    void setOverridePadding(bool on, InvokeInfo info = InvokeInfo::Normal);
    void updatePadding();
    void applyCSSPaddingFromStyle(const css::ComputedStyle* style);
    // The current style's lengths made pixels again at the widget's scale.
    void reapplyStyleAtScale();
    qk::EdgeInset getMarginInset() const;
    qk::EdgeInset getOuterInset() const;
    qk::EdgeInset getBorderWidthInset() const;
    qk::RectT<int> getOuterRect() const;
    void setOuterRect(const qk::RectT<int>& outer);
    qk::RectT<int> getBorderBoxRect() const;
    void bakeOuterInsetIntoCachedPrefSize();
    void setLayoutParams(const LayoutParams& params);
    void clearLayoutParams();
    const LayoutParams* getLayoutParams() const;
    qk::DimensionConverter dimConv() const;
    void invalidateLayout(LayoutInvalidation level, bool invalidatePaint = true);
    const PreferredSize& getCachedPreferredSize() const { return cachedPreferredSize; }

    // ---- Visibility, opacity, transform, draw-list cache -------------------
    void invalidate();
    void setVisibility(Visibility v);
    void setOpacity(float value);
    void setGroupOpacity(bool on);
    bool isVisibleCombined() const;
    bool isEnabledCombined() const;
    bool isInteractableCombined() const;
    void setRenderTransform(const RenderTransform& transform);
    const RenderTransform* getRenderTransform() const;
    // A point of the parent's (transformed) space into the widget's
    // untransformed space, and back.
    qk::Vec2T<int> applyRenderTransform(qk::Vec2T<int> point) const;
    qk::Vec2T<int> removeRenderTransform(qk::Vec2T<int> point) const;
    void setCacheDrawList(bool on);
    DrawList* getCachedDrawList(bool create);
    void releaseCachedDrawListsRecursive();

    // ---- Focus, groups, walks, hit testing --------------------------------
    static bool isFocusChangeBlocked();
    static void setFocusVisible(bool visible);
    static bool isFocusVisible();
    bool setFocusRecursive(FocusReason reason);
    bool setFocusClosestParent(FocusReason reason);
    void setIsGroupRoot(bool on);
    ZRWidget* getGroupRootWidget(bool anyRoot) const;
    ZRWidget* getFirstInGroup(const ZRWidget* scope) const;
    ZRWidget* getNextInGroup(bool wrap, const ZRWidget* scope) const;
    ZRWidget* getPrevInGroup(bool wrap) const;
    ZRWidget* getLastInGroup(const ZRWidget* scope) const;
    bool isFromSameGroupAs(const ZRWidget* other) const;
    static ZRWidget* getLowestCommonAncestor(ZRWidget*& a, ZRWidget*& b);
    ZRWidget* findNextDeep(const ZRWidget* root, FindDeepFlags findFlags) const;
    ZRWidget* findPrevDeep(FindDeepFlags findFlags) const;
    ZRWidget* findLastLeaf() const;
    ZRWidget* findLastLeaf(FindDeepFlags findFlags) const;
    static bool findDeepAllow(const ZRWidget* w, FindDeepFlags findFlags);
    static bool findDeepAllowChildren(const ZRWidget* w, FindDeepFlags findFlags);
    ZRWidget* getParentWindow(bool activatableOnly) const;
    bool isInFrontOf(const ZRWidget* other) const;
    // The hit test that may cross viewports; with none, the own tree's.
    ZRWidget* findWidgetAtPointInViewports(qk::Vec2T<int> point, const ZRWidget* exclude) const;
    bool isEventDestinationFor(const ZRWidget* other) const;

    // ---- Coordinates ---------------------------------------------------------
    qk::Vec2T<int> convertToRoot(qk::Vec2T<int> point) const;
    qk::Vec2T<int> convertFromRoot(qk::Vec2T<int> point) const;
    qk::Vec2T<int> convertToAncestor(qk::Vec2T<int> point, const ZRWidget* ancestor) const;
    qk::Vec2T<int> convertFromAncestor(qk::Vec2T<int> point, const ZRWidget* ancestor) const;
    qk::Vec2T<int> convertToScreen(qk::Vec2T<int> point) const;
    qk::Vec2T<int> convertFromScreen(qk::Vec2T<int> point) const;
    qk::Vec2T<int> convertToWidget(qk::Vec2T<int> point, const ZRWidget* widget) const;
    qk::RectT<int> convertToRoot(const qk::RectT<int>& r) const;
    qk::RectT<int> convertFromRoot(const qk::RectT<int>& r) const;
    qk::RectT<int> convertToAncestor(const qk::RectT<int>& r, const ZRWidget* ancestor) const;
    qk::RectT<int> convertFromAncestor(const qk::RectT<int>& r, const ZRWidget* ancestor) const;
    qk::RectT<int> getPaddingRectInRoot() const;
    qk::RectT<int> getPaddingRectInAncestor(const ZRWidget* ancestor) const;
    qk::RectT<int> getRectInRoot() const;
    qk::RectT<int> getRectInAncestor(const qk::RectT<int>& r, const ZRWidget* ancestor, bool clipped) const;
    qk::RectT<int> getRectInRoot(const qk::RectT<int>& r, bool clipped) const {
        return getRectInAncestor(r, nullptr, clipped);
    }
    qk::RectT<int> getRectInRoot(bool clipped) const { return getRectInAncestor(ownBox(), nullptr, clipped); }
    qk::RectT<int> getRectInAncestor(const ZRWidget* ancestor, bool clipped) const {
        return getRectInAncestor(ownBox(), ancestor, clipped);
    }
    qk::RectT<int> getClippedRect(const qk::RectT<int>& r) const;
    qk::RectT<int> getClippedRect() const { return getClippedRect({0, 0, rect.w, rect.h}); }
    bool isInViewInAncestors(const ZRWidget* ancestor) const;
    void setPositionDip(qk::Vec2T<int> position);
    qk::Vec2T<int> getPositionDip() const;
    void setSizeDip(qk::Vec2T<int> size);
    qk::Vec2T<int> getSizeDip() const;
    // Scrolls this widget and then its ancestors by delta, each as far as it
    // can; delta keeps what none of them could take.
    void scrollByRecursive(qk::Vec2T<int>& delta);
    static qk::Vec2T<int> calculateScrollAmount(qk::Vec2T<float> delta, const ZRWidget* widget,
                                                qk::Vec2T<int> viewSize, float pageScrollScale = 0.125f);

    // ---- Drag and drop ----------------------------------------------------------
    // Starts an in-app drag with this widget as its source, taking ownership
    // of data and of dragImage (may be null). False, with both deleted, when
    // no drag library is installed.
    bool startDragDrop(TypedObject* data, ZRWidget* dragImage);
    // The drag library sits above the widget base and installs the start.
    using StartDragDropHook = bool (*)(ZRWidget* source, TypedObject* data, ZRWidget* dragImage);
    static void setStartDragDropHook(StartDragDropHook hook);

    // ---- Fonts ------------------------------------------------------------------
    void setFontSpec(FontSpec spec);
    FontSpec getInlineFontSpec() const { return inlineFontSpec; }
    // The resolved font spec, brought up to date first.
    FontSpec getFontSpec();
    void propagateAncestorInlineFont();
    void invalidateCachedFontSpec();
    void invokeFontUpdates();
    // The sized font of the resolved font spec.
    FontPtr getFont();
    // The text pixel-snapping mode for the widget's pixel density.
    int textPixelSnap() const;

    // ---- CSS node, classes, style context --------------------------------
    css::CSSNode& getCSSNode() { return cssNode; }
    const css::CSSNode& getCSSNode() const { return cssNode; }
    void setCSSClassString(const qk::ImmutableString& classes);
    const qk::ImmutableString& getCSSClassString() const { return cssNode.classString; }
    void addCSSClass(ZRID cls);
    void removeCSSClass(ZRID cls);
    bool setDataAttr(ZRID name, std::string_view value);
    std::string_view getDataAttr(ZRID name) const { return cssNode.getAttr(name); }
    void invalidateCSS();
    void refreshCSSBloomBits();
    void clearCSSTransitions();
    void clearCSSAnimations();
    void propagateStyleContextRecursive(css::StyleContext* context);
    css::StyleContext* getStyleContext() const { return cssNode.styleContext; }
    // Makes the widget a style root with its own context (null ends that).
    void setOwnStyleContext(css::StyleContext* context);
    const css::ComputedStyle* cssCurrentStyle() const;
    const css::ComputedStyle* cssLayoutStyle(const css::StyleTable* table, bool stateDependent) const;
    const css::ComputedStyle* effectiveBoxStyle() const { return cssCurrentStyle(); }
    void setStyleTable(css::StyleTable* table) { cssNode.styleTable = table; }
    void ensureCSSUpdated();

    // ---- CSS state checks, sibling state and small queries ---------------------
    // Whether a state change moves the layout: different variants that
    // differ for layout (or in the ::before box's leading width) invalidate
    // it at level 3, applying the new padding at once unless it transitions.
    // True when the layout was invalidated.
    bool cssCheckLayoutInvalidationBetween(const css::StyleTable* table, WidgetState oldState, WidgetState newState,
                                           bool applyPadding);
    bool cssCheckLayoutInvalidationBetween(WidgetState oldState, WidgetState newState);
    bool cssCheckStateLayoutInvalidation(WidgetState oldState);
    bool cssCheckAutoStateLayoutInvalidation(WidgetState bits);
    // Whether a state change needs a new cascade (fonts or typography differ
    // by state, which children inherit); true when the widget was marked.
    bool cssCheckCascadeInvalidationBetween(WidgetState oldState, WidgetState newState);
    bool cssCheckStateCascadeInvalidation(WidgetState oldState);
    bool cssCheckAutoStateCascadeInvalidation(WidgetState changedBits);
    // Repaints the following siblings whose selectors test changedBits of
    // this widget.
    void cssInvalidateSiblingDependents(WidgetState changedBits);
    static void cssInvalidateSibling(ZRWidget* sibling, bool markOnly);
    static void cssInvalidateFollowingSiblingSubjects(ZRWidget* first, css::StyleContext* ctx, bool markOnly);
    // The state that picks the painted variant: own state, the parent's
    // state as parent-* bits and the previous siblings' relevant states.
    WidgetState cssPaintState(WidgetState state, const PaintProps& props, const css::StyleTable* table) const;
    // The same state as the widget would be painted in now, the ancestors'
    // states worked out the way painting hands them down (for inspection).
    WidgetState cssCurrentPaintState() const;
    // mode bit 0: the adjacent previous sibling, bit 1: every previous one.
    WidgetState collectSiblingRelevantState(uint8_t mode, uint64_t bloomKey) const;
    qk::Color getCSSVarColor(std::string_view name, qk::Color fallback) const;
    qk::Color getCSSVarColorByHash(ZRID hash, qk::Color fallback) const;
    float getCSSVarFloat(std::string_view name, float fallback) const;
    float getCSSVarFloatByHash(ZRID hash, float fallback) const;
    // "caret-color" or the placeholder colour from the nearest styled node
    // up the tree; 0 when none sets one.
    qk::Color cssInheritedColor(uint32_t propertyId) const;
    // Gaps in pixels; -5555 when the style leaves them unset.
    // The background image of the variant for state, loaded on first use;
    // without a state, the current one.
    BitmapFragment* getCSSBackgroundFragment(WidgetState state) const;
    BitmapFragment* getCSSBackgroundFragment() const;
    int cssRowGapPx() const;
    int cssColumnGapPx() const;
    bool cssClassAffectsDescendants(ZRID cls) const;
    bool cssIdAffectsDescendants(ZRID widgetId) const;
    bool cssTypeAffectsDescendants(ZRID type) const;
    bool cssClassIsUniversalSubjectAncestor(ZRID cls) const;
    bool cssClassInStructuralRule(ZRID cls) const;
    bool cssClassIsDescendantSubject(ZRID cls) const;
    void clearCSSTransitionsRecursive();
    void clearCSSAnimationsRecursive();

    // ---- Frame passes (processing, state chains, CSS, paint) ----------------
    void invokeProcess(const qk::RectT<int>& visibleRect);
    void invokeProcess();
    virtual void invokeProcessInternal(const ProcessProps& props, bool force, bool transformed);
    void invokeProcessStates(bool force);
    // Widgets made next (menus, rows, inflated children) start from this
    // widget's font and UI scale.
    void makeWidgetDefaultsCurrent();
    static void updateFocusChain(bool force);
    static void updateHoverChain(bool force);
    static void updateCaptureChain(bool force);
    bool reactsToHoverState() const;
    bool reactsToPressState() const;
    // The first valid item index from the widget along its event destinations.
    ItemIndex getParentItemIndex() const;
    // The CSS pass; true when something in the subtree needs paint.
    virtual bool invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                          float letterSpacing = 0, float lineHeight = 0, uint8_t textTransform = 0,
                                          float wordSpacing = 0);
    bool recomputeOwnCSS(const css::ComputedStyle* parentStyle, const css::ComputedStyle*& ownStyle);
    virtual void publishCSSRootStyle();
    bool applyCSSPositionBits(const css::ComputedStyle* style);
    const css::ComputedStyle* cssStyleForState(WidgetState state) const;
    void invokePaint(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip);
    void invokePaint(DrawList* list, const PaintProps& props) { invokePaint(list, props, ownBox()); }
    virtual void paintWidget(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                             ZRWidget* firstChild);
    virtual void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                 ZRWidget* firstChild);
    virtual void onIterateInvokePaintChildren(DrawList* list, const PaintProps& props,
                                              const qk::RectT<int>& clip, ZRWidget* firstChild);
    void paintDefaultFocus(DrawList* list, ZRWidget* widget);
    void paintMarkedFocusRing(DrawList* list);
    // The name of the widget's drawing in its draw list's marks (the ring
    // of its focus adds 1: widgets lie at even addresses).
    uint64_t markId() const { return uint64_t(reinterpret_cast<uintptr_t>(this)); }
    void paintDefaultCSSFocusRing(DrawList* list);
    void paintDefaultCSSFocusRingAt(DrawList* list, const css::ComputedStyle* style);
    qk::Vec2T<float> cssPaintTranslation(const css::ComputedStyle* style, float scale) const;
    // Paints a ::before (target 1) or ::after (target 2) box in rect with
    // its running transitions and animations; fragments is the style
    // table's bitmap fragment manager.
    void paintCSSPseudoResolved(DrawList* list, const qk::RectT<int>& rect,
                                const css::ComputedStyle* pseudoStyle, const css::ComputedStyle* ownStyle,
                                int target, const PaintProps& props, void* fragments, float scale);
    // The padding CSS gives the widget: the style's, with an in-flow
    // ::before box's width added on the left.
    qk::EdgeInset cssPaddingFor(const css::ComputedStyle* style, const css::ComputedStyle* before) const;
    float calculateOpacityInternal(WidgetState state) const;
    static qk::EdgeInset boxInsetFromStyle(const css::ComputedStyle* style, float scale, bool border, bool margin);
    void placeOutOfFlow(const css::StyleTable* table);
    // Cached draw-list recordings and style recomputations since the process
    // started (statistics; a frame where nothing changed adds to neither).
    static uint64_t ms_drawListsRecorded;
    static uint64_t ms_stylesRecomputed;
    // The paint widgets draw for now (the context sets its paint frame
    // number): each widget's drawing carries it with its mark.
    static uint32_t ms_paintStamp;

    // ---- Values -------------------------------------------------------------------
    void setConnection(ZRID name, bool global);
    void setConnectionInfo(const WidgetConnectionInfo& info) { setConnection(info.name, info.global); }
    WidgetConnectionInfo getConnection() const;
    uint16_t getConnectorHandle() const { return connectorHandle; }
    // Reports a change of the widget's own value to its connected value.
    void syncValueFromWidget();

    // ---- Context-wide counters -----------------------------------------------
    static int64_t getLiveWidgetCount();

protected:
    friend class ZRWidgetArrayBased;
    friend class WidgetListener;

    static ZRWidget* asWidget(qk::Link* link) {
        return link ? static_cast<SiblingLink*>(link)->owner : nullptr;
    }
    qk::RectT<int> ownBox() const;
    void setPendingLayoutLevel(int level) {
        flags =
            (flags & ~(uint64_t(3) << wflag::kLayoutLevel)) | (uint64_t(level & 3) << wflag::kLayoutLevel);
    }
    void markCSSDirty();
    void markDescendantFontInvalid();
    void invalidateFollowingSiblingsAfterTokenChange();
    void linkCSSNode(ZRWidget* child);
    void unlinkCSSNode(ZRWidget* child);
    void releaseSideRecords();

    // The link in the parent's child list.
    struct SiblingLink : qk::Link {
        ZRWidget* owner = nullptr;
    } siblingLink;
    ZRWidget* parent = nullptr;
    qk::LinkList children;
    uint64_t flags = 0;
    uint64_t stateFlags = 0;
    float opacity = 1.0f;
    qk::RectT<int> rect;
    FontSpec inlineFontSpec;
    FontSpec fontSpec;
    FontSpec cssFontSpec;
    PreferredSize cachedPreferredSize;
    SizeConstraints cachedSizeConstraints;
    qk::EdgeInset padding;
    uint16_t layoutParamsHandle = kNoHandle;
    uint16_t renderTransformHandle = kNoHandle;
    float uiScale = 1.0f;
    uint16_t drawListHandle = kNoHandle;
    ZRID id = 0;
    ZRID groupId = 0;
    css::CSSNode cssNode;
    uint16_t cssTransitionHandle = kNoHandle;
    uint16_t cssAnimationHandle = kNoHandle;
    uint16_t cssPaddingLeft = 0;
    qk::LinkList listeners;
    std::vector<EventHandlerEntry> eventHandlers;
    uint16_t connectorHandle = kNoHandle;
    ZRValue data;
    ZRValue layoutData;

private:
    // Steps of paintWidget.
    struct StyleStart {
        uint32_t painted = 0;
        bool paintedOnce = false, stateChanged = false, restart = false;
    };
    void startStyleEffects(const WidgetCSSPainter& painter, const css::StyleTable* table, int target,
                           const css::ComputedStyle* style, const StyleStart& start, const PaintProps& props);
    void startPseudoEffects(const WidgetCSSPainter& painter, const css::StyleTable* table, int target,
                            const css::ComputedStyle* style, const StyleStart& start,
                            const PaintProps& props);
    void updateCSSPadding(const css::ComputedStyle* style, const css::ComputedStyle* before);
    bool beginPaintLayer(DrawList* list, const css::ComputedStyle* style, float alpha, bool transformed);
    void paintCSSBox(const WidgetCSSPainter& painter, DrawList* list, const css::ComputedStyle* style,
                     void* fragments, const qk::EdgeInset& border, PaintProps& childProps);
    bool pushOverflowClip(DrawList* list, const css::ComputedStyle* style, const qk::EdgeInset& border);
};

template <typename T> void WidgetSafePtrT<T>::attach(T* widget) {
    target = widget;
    if (widget != nullptr && !static_cast<ZRWidget*>(widget)->addListener(this)) target = nullptr;
}

template <typename T> void WidgetSafePtrT<T>::detach() {
    if (target != nullptr) static_cast<ZRWidget*>(target)->removeListener(this);
    target = nullptr;
    stopListening();
}

using WidgetSafePtr = WidgetSafePtrT<ZRWidget>;

// Rounds halves away from zero, as every conversion to pixels does.
inline int roundPx(double v) {
    return v >= 0 ? int(v + 0.5) : int(v - 0.5);
}

} // namespace zr
