/*
 * Builds the one set of named properties through which a widget's settings can be read and written
 * generically, and supplies the padding and rect conversions that plain getters and setters can't
 * express. The first call to staticTypeProperties runs the add functions in turn; each sets up
 * function-local static property objects, adjusts their hints, callbacks and hooks, and passes
 * them to describe, which labels them and adds them to the set. Padding and rect also carry hooks
 * that work on a loose ZRValue. paddingFromValue is shared with the code that inflates widgets
 * from resources, so both routes accept the same short forms.
 */
#include "zr/widget/widget_properties.h"

#include "zr/resource/property/effective_layout_params.h"
#include "zr/resource/property/font_style_helper.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace zr {

void SetGetPadding::set(ZRWidget* widget, const qk::EdgeInset& inset) { widget->setPadding(inset); }

const qk::EdgeInset* SetGetPadding::get(ZRWidget* widget) {
    // The flag separates padding given to the widget from padding it merely uses; without the test
    // a skin's padding would read back as the widget's own. The result is an address inside
    // whatever getPadding refers to, not a copy, so it must not outlive that.
    return widget->getFlag(wflag::kOverridePadding) ? &widget->getPadding() : nullptr;
}

qk::EdgeInset SetGetPadding::getEffective(ZRWidget* widget) { return widget->getPadding(); }

// The form is settled before anything is assigned, which is what keeps out untouched on failure.
// Before conversion, [4, 8] gives top and bottom 4, left and right 8, while [1, 2, 3, 4] gives top
// 1, right 2, bottom 3, left 4. Arrays of any other length are refused.
bool paddingFromValue(const qk::DimensionConverter& conv, const ZRValue& value, qk::EdgeInset& out) {
    // Zero is the fallback for an entry that yields no dimension, so one bad entry doesn't reject
    // the whole padding. The result is narrowed to 16 bits, so pixel values have to lie within
    // -32768 to 32767.
    const auto px = [&conv](const ZRValue* v) { return int16_t(conv.getPxFromValue(v, 0)); };
    // Stays null for anything but an array, which lets the branches below test the count without
    // asking for the type again.
    const ZRValueArray* items = value.getType() == ZRValue::Array ? value.getArray() : nullptr;
    if (value.getType() == ZRValue::Double || value.getType() == ZRValue::Int) {
        out.top = out.right = out.bottom = out.left = px(&value);
    } else if (items != nullptr && items->count() == 2) {
        out.top = out.bottom = px(items->getValue(0));
        out.left = out.right = px(items->getValue(1));
    } else if (items != nullptr && items->count() == 4) {
        out.top = px(items->getValue(0));
        out.right = px(items->getValue(1));
        out.bottom = px(items->getValue(2));
        out.left = px(items->getValue(3));
    } else {
        return false;
    }
    return true;
}

namespace {

// Anything but the short padding forms goes on to the composite's own reading.
bool writePadding(const PropertyContext& ctx, const ZRValue& value) {
    ZRWidget* widget = ctx.getWidget();
    qk::EdgeInset inset;
    // The null test has to come first, since dimConv is called on the widget within the same
    // condition. Nothing is set on the widget until the form is known, so a false answer leaves it
    // unchanged for the reading that follows.
    if (widget == nullptr || !paddingFromValue(widget->dimConv(), value, inset)) return false;
    widget->setPadding(inset);
    return true;
}

// The rectangle reads as the four numbers of its gravity rect.
bool readRect(const PropertyContext& ctx, ZRValue& out) {
    ZRWidget* widget = ctx.getWidget();
    if (widget == nullptr) return false;
    // Taken as a gravity rect because writeRect expects the same four numbers in the same order:
    // left, top, right, bottom.
    const GravityRect g = widget->getGravityRect();
    auto* items = new ZRValueArray();
    for (int part : {g.left, g.top, g.right, g.bottom}) {
        if (ZRValue* item = items->addValue()) item->setInt(part);
    }
    // The array was allocated here and is handed over to out, so it must not be deleted in this
    // function. The only early return comes before the allocation.
    out.setArray(items, ZRValue::TakeOwnership);
    return true;
}

// Numbers beyond this are no rectangle anyone means; the bound keeps the
// scaling and the sums with the parent's size well inside int.
constexpr double kMaxRectPart = 1 << 24;

// Four numbers in design units, scaled to pixels, placed as a gravity rect.
bool writeRect(const PropertyContext& ctx, const ZRValue& value) {
    ZRWidget* widget = ctx.getWidget();
    // The type is checked before getArray is dereferenced for its count, so the order of these
    // tests matters.
    if (widget == nullptr || value.getType() != ZRValue::Array || value.getArray()->count() != 4) return false;
    const ZRValueArray& items = *value.getArray();
    // All four numbers are collected first and applied in one call, so a bad third entry leaves
    // the widget's rect as it was rather than half changed.
    int parts[4];
    const qk::DimensionConverter conv = widget->dimConv();
    for (int i = 0; i < 4; ++i) {
        const ZRValue& item = *items.getValue(i);
        const ZRValue::Type type = item.getType();
        // An entry that is no number refuses the whole rect, where paddingFromValue would pass 0
        // as a fallback for it.
        if (type != ZRValue::Double && type != ZRValue::Int && type != ZRValue::Uint64) return false;
        // Uint64 has its own getter; Int and Double both go through getDouble. With everything in
        // a double, one range test serves all three.
        const double part = type == ZRValue::Uint64 ? double(item.getUint64()) : item.getDouble();
        // Written as a negated <= so that NaN is refused too: every ordered comparison with NaN is
        // false, and a plain > test would let it pass. The test must stay ahead of the cast below,
        // because converting a double that doesn't fit into an int is undefined. The bound itself,
        // 16777216, is still accepted.
        if (!(std::fabs(part) <= kMaxRectPart)) return false;
        // The fraction is dropped before scaling, not after: 10.9 is scaled as 10, and -10.9 as
        // -10.
        parts[i] = conv.scaleInt(int(part));
    }
    widget->setRectFromGravityRect(GravityRect{parts[0], parts[1], parts[2], parts[3]});
    return true;
}

// Which of the three "value" properties a widget publishes depends on the
// kind of value it synchronises.
bool publishedForSyncType(const PropertyContext& ctx, ZRValue::Type type) {
    ZRWidget* widget = ctx.getWidget();
    // Without a widget none of the three is published.
    return widget != nullptr && widget->getSyncType() == type;
}

// Callers finish the hints, callbacks and hooks before calling this, so a property is complete
// when it enters the set; keep that order when adding one. The properties are statics of the add
// functions, so they still exist after those functions return.
template <class P> P& describe(WidgetTypeProperties& props, P& property, const char* displayName,
                               const char* description) {
    property.displayName = qk::ImmutableString(displayName);
    property.description = qk::ImmutableString(description);
    props.add(property);
    return property;
}

void addIdentityProperties(WidgetTypeProperties& props) {
    static auto id = makeProperty("id", &ZRWidget::setID, &ZRWidget::getID);
    describe(props, id, "ID",
             "ID reference for this widget. Use to retrieve the widget with getWidget or ZRSafeGetByID.");
    static auto groupId = makeProperty("group-id", &ZRWidget::setGroupID, &ZRWidget::getGroupID);
    describe(props, groupId, "Group ID",
             "Group ID reference. Widgets with the same group ID under the same group root are automatically "
             "synchronized.");
    static auto connection = makeProperty("connection", &ZRWidget::setConnectionInfo, &ZRWidget::getConnection);
    // A connection is meant to be made once the widget has its place in the tree. onInflate keeps
    // the same order and connects after addToTarget.
    connection.hints |= HintApplyAfterAdd;
    describe(props, connection, "Connection",
             "Connect to a widget value. Changes automatically propagate to all connected widgets.");

    // Three typed properties answer to the keyword "value", and the callbacks decide which one a
    // given widget shows. As each tests for a different type, at most one matches: a widget whose
    // sync type is Double publishes valueDouble alone, and one that syncs some other type, such as
    // a string, publishes none.
    static auto valueInt = makeProperty("value", &ZRWidget::setValue, &ZRWidget::getValue);
    valueInt.publishedCallback = [](const PropertyContext& c) { return publishedForSyncType(c, ZRValue::Int); };
    describe(props, valueInt, "Value", "Integer value.");
    static auto valueDouble = makeProperty("value-double", &ZRWidget::setValueDouble, &ZRWidget::getValueDouble);
    // Created under a name of its own, then switched to the shared keyword before it is added.
    valueDouble.setKeywordInternal(qk::ImmutableString("value"));
    valueDouble.publishedCallback = [](const PropertyContext& c) {
        return publishedForSyncType(c, ZRValue::Double);
    };
    describe(props, valueDouble, "Value", "Double precision value.");
    static auto valueBool = makeProperty("value-bool", &ZRWidget::setValueBool, &ZRWidget::getValueBool);
    valueBool.setKeywordInternal(qk::ImmutableString("value"));
    valueBool.hints |= HintToggleSwitch;
    valueBool.publishedCallback = [](const PropertyContext& c) { return publishedForSyncType(c, ZRValue::Bool); };
    describe(props, valueBool, "Value", "Boolean value.");
}

// These flags, and the five on/off ones in addPaintFocusProperties, appear again with the same
// accessors in kFlagKeywords, which inflating uses. A keyword renamed or added in one place needs
// the same change in the other.
void addInputProperties(WidgetTypeProperties& props) {
    static auto groupRoot = makeProperty("is-group-root", &ZRWidget::setIsGroupRoot, &ZRWidget::isGroupRoot);
    describe(props, groupRoot, "Group Root",
             "Make this widget a group root. Grouped widgets toggle others with the same group ID under the "
             "nearest group root.");
    static auto focusable = makeProperty("focusable", &ZRWidget::setIsFocusable, &ZRWidget::isFocusable);
    describe(props, focusable, "Focusable", "Allow this widget to receive focus.");
    static auto keyClick = makeProperty("key-click", &ZRWidget::setClickByKey, &ZRWidget::getClickByKey);
    describe(props, keyClick, "Key Click", "Emulate a click when focused and pressing enter or space.");
    static auto longClick =
        makeProperty("want-long-click", &ZRWidget::setWantLongClick, &ZRWidget::getWantLongClick);
    describe(props, longClick, "Long-Click", "Generate long-click events (falls back to context menu if unhandled).");
    static auto ignoreInput = makeProperty("ignore-input", &ZRWidget::setIgnoreInput, &ZRWidget::getIgnoreInput);
    describe(props, ignoreInput, "Ignore Input", "Ignore all input, as if the widget didn't exist.");
    static auto inheritCursor =
        makeProperty("inherit-mouse-cursor", &ZRWidget::setInheritMouseCursor, &ZRWidget::getInheritMouseCursor);
    describe(props, inheritCursor, "Inherit Mouse Cursor", "Inherit the mouse cursor from the parent widget.");
    static auto ignoreDirect =
        makeProperty("ignore-direct-input", &ZRWidget::setIgnoreDirectInput, &ZRWidget::getIgnoreDirectInput);
    describe(props, ignoreDirect, "Ignore Direct Input", "Ignore direct input but allow input to children.");
    static auto noChildInput =
        makeProperty("no-child-input", &ZRWidget::setNoInputToChildren, &ZRWidget::getNoInputToChildren);
    describe(props, noChildInput, "No Input to Children", "Allow direct input but block input to children.");
}

void addPaintFocusProperties(WidgetTypeProperties& props) {
    static auto noBackground =
        makeProperty("no-background", &ZRWidget::setPaintNoBackground, &ZRWidget::getPaintNoBackground);
    describe(props, noBackground, "Paint No Background", "Disable painting of the skin background for this widget.");
    static auto noDefaultFocus =
        makeProperty("no-default-focus", &ZRWidget::setNoDrawDefaultFocus, &ZRWidget::getNoDrawDefaultFocus);
    describe(props, noDefaultFocus, "No Default Focus", "Disable painting of the default tab focus skin.");
    static auto noKeyFocus = makeProperty("no-key-focus", &ZRWidget::setNoKeyFocus, &ZRWidget::getNoKeyFocus);
    describe(props, noKeyFocus, "No Key Focus", "Don't allow key focus (i.e. tab key).");
    static auto noKeyFocusChildren =
        makeProperty("no-key-focus-children", &ZRWidget::setNoKeyFocusChildren, &ZRWidget::getNoKeyFocusChildren);
    describe(props, noKeyFocusChildren, "No Key Focus Children", "Don't allow key focus to children.");
    static auto parentBackground =
        makeProperty("parent-background", &ZRWidget::setPaintParentBackground, &ZRWidget::getPaintParentBackground);
    describe(props, parentBackground, "Paint Parent Background",
             "Paint the skin background of ancestors if it has not been painted.");
    static auto opacity = makeProperty("opacity", &ZRWidget::setOpacity, &ZRWidget::getOpacity);
    opacity.hints |= 0x08;
    // The range is data carried by the property and doesn't alter setOpacity. onInflate hands the
    // number from the resource to that setter without passing through here.
    opacity.range.clampMin = 0.0f;
    opacity.range.clampMax = 1.0f;
    opacity.range.numDecimalDigits = 3;
    describe(props, opacity, "Opacity",
             "Opacity for this widget and its children (0.0-1.0). Invisible widgets receive no input.");
}

void addContentProperties(WidgetTypeProperties& props) {
    static auto text = makeProperty("text", &ZRWidget::setText, &ZRWidget::getText);
    describe(props, text, "Text", "Text content of this widget.");
    static auto textAlign = makeProperty("text-align", &ZRWidget::setTextAlign, &ZRWidget::getTextAlign);
    describe(props, textAlign, "Text Align", "Text alignment when the available space is larger than the text.");
    static auto axis = makeProperty("axis", &ZRWidget::setAxis, &ZRWidget::getAxis);
    describe(props, axis, "Axis", "Axis along which the content is laid out.");
    static auto gravity = makeProperty("gravity", &ZRWidget::setGravity, &ZRWidget::getGravity);
    describe(props, gravity, "Gravity",
             "Widget gravity. Controls layout behavior and resize/anchoring within the parent.");
    static auto visibility = makeProperty("visibility", &ZRWidget::setVisibility, &ZRWidget::getVisibility);
    describe(props, visibility, "Visibility",
             "Visibility for this widget and its children. Non-visible widgets receive no input.");
    // Writes the whole set of state flags at once, whereas onInflate only ever adds Disabled to
    // the flags already present.
    static auto state = makeProperty("state", &ZRWidget::setStateRaw, &ZRWidget::getStateRaw);
    describe(props, state, "State", "Widget state flags. Affects which skin state is used when drawing.");
    static auto tooltip = makeProperty("tooltip", &ZRWidget::setTooltipText, &ZRWidget::getTooltipText);
    describe(props, tooltip, "Tooltip", "Tooltip text shown on hover.");
    static auto cssClass = makeProperty("css-class", &ZRWidget::setCSSClassString, &ZRWidget::getCSSClassString);
    describe(props, cssClass, "CSS Class", "Space-separated CSS class names for CSS selector matching.");
}

void addBoxProperties(WidgetTypeProperties& props) {
    static auto font = makeProperty("font", &FontStyleHelper::set, &FontStyleHelper::get);
    font.hints |= HintFontName | HintShowEffective;
    font.effectiveGetter = &FontStyleHelper::getEffective;
    describe(props, font, "Font", "Font style and description. Inherited from parent when unspecified.");
    static auto inheritFont = makeProperty("inherit-font", &ZRWidget::setInheritFont, &ZRWidget::getInheritFont);
    describe(props, inheritFont, "Inherit Font", "Inherit font from parent widget.");
    static auto lp = makeProperty("lp", &ZRWidget::setLayoutParams, &ZRWidget::getLayoutParams);
    lp.effectiveGetter = &EffectiveLayoutParams::get;
    describe(props, lp, "Layout Params", "Layout parameters (width, height, min, max, preferred).");
    // Goes through SetGetPadding rather than the widget's own getter, because getPadding answers
    // for skin padding as well. Null from get means that no custom padding exists, and
    // getEffective then tells which padding is in use.
    static auto padding = makeProperty("padding", &SetGetPadding::set, &SetGetPadding::get);
    padding.hints |= HintShowEffective | HintScaledDimension;
    padding.effectiveGetter = &SetGetPadding::getEffective;
    // Tried on the loose value for the one, two and four number forms; its false answer is what
    // lets the sides be given separately.
    padding.variantWriteHook = &writePadding;
    describe(props, padding, "Padding", "Custom padding, overriding the skin element padding.");
    static auto transform =
        makeProperty("render-transform", &ZRWidget::setRenderTransform, &ZRWidget::getRenderTransform);
    describe(props, transform, "Render Transform", "Render transform applied after layout and before painting.");
    using SetRect = void (ZRWidget::*)(const qk::RectT<int>&);
    // The cast names the exact signature wanted, as a template can't deduce its argument from an
    // overloaded function name.
    static auto rect = makeProperty("rect", static_cast<SetRect>(&ZRWidget::setRect), &ZRWidget::getRect);
    // The gravity rect is worked out against the parent's size, so the widget needs its parent
    // before the rect is applied.
    rect.hints |= HintScaledDimension | HintApplyAfterAdd;
    rect.writeAsValue = true;
    // The two hooks belong together: loose values travel as gravity rect numbers, while the typed
    // accessors above deal in a plain RectT. Changing the order of the parts in one hook means
    // changing the other.
    rect.variantReadHook = &readRect;
    rect.variantWriteHook = &writeRect;
    describe(props, rect, "Rect",
             "Widget rect, relative to the parent. Skin may paint outside this rect (e.g. shadows).");
}

} // namespace

// The set is built once, on the first call, and every later call returns the same object, so a
// change made through the reference is seen by all users. Initialisation of a local static is
// thread-safe in C++, but the add functions must not call back into this one, since re-entering it
// while it is being initialised is undefined.
WidgetTypeProperties& ZRWidget::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built;
        built.childProps.isChildList = true;
        addIdentityProperties(built);
        addInputProperties(built);
        addPaintFocusProperties(built);
        addContentProperties(built);
        addBoxProperties(built);
        return built;
    }();
    return properties;
}

} // namespace zr
