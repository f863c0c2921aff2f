/*
 * Paints one HSVA colour and, when editable, mirrors a colour picker shown in a popup. A click
 * opens the popup or closes the open one; the picker's Changed events come back through onEvent,
 * which copies its colour and drag flag and sends a Changed event of the swatch's own. Colours set
 * from code go through setColorHsv and only repaint, so a listener that writes the same colour
 * back starts no loop. Painting takes its area from colorRect and lays the mixed dash over the
 * colour.
 */
#include "zr/controls/value/zr_color_swatch.h"

#include "zr/controls/value/color_picker_parts.h"
#include "zr/controls/value/color_picker_popup.h"
#include "zr/controls/value/design_units.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/controls/value/node_numbers.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css_paint/css_box_painter.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/paint_props.h"

#include <algorithm>

namespace zr {

namespace {

constexpr qk::Color kWhite{0xFFFFFFFFu}, kLightGrey{0xFFD3D3D3u};

} // namespace

ZRColorSwatch::~ZRColorSwatch() { popup = nullptr; }

// The table is built once, on the first call, starting from ZRWidget's own, and the same object is
// returned afterwards.
WidgetTypeProperties& ZRColorSwatch::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRColorSwatch";
        using S = ZRColorSwatch;
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto colorProp = makeProperty("color", &S::setColor, &S::getColor, kOwner);
        describeLayoutProperty(built, colorProp, "Color", "");
        static auto editableProp = makeProperty("editable", &S::setEditable, &S::getEditable, kOwner);
        describeLayoutProperty(built, editableProp, "Editable", "");
        return built;
    }();
    return properties;
}

void ZRColorSwatch::setColorHsv(const qk::ColorHSVA& c) {
    if (sameHsva(c, hsva)) return;
    hsva = c;
    invalidate();
}

// With force the event goes out although the colour is the same. The end of a drag needs this, as
// it may differ from the event before only in its flag.
void ZRColorSwatch::setColorInternal(const qk::ColorHSVA& c, bool force) {
    if (!force && sameHsva(c, hsva)) return;
    hsva = c;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = changeInProgress;
    invokeEvent(changed);
}

void ZRColorSwatch::setShape(ColorSwatchShape s) {
    if (s == shape) return;
    shape = s;
    invalidate();
}

void ZRColorSwatch::setEditable(bool on) {
    editable = on;
    setIsFocusable(on);
}

void ZRColorSwatch::setMixed(bool on) {
    if (on == mixed) return;
    mixed = on;
    invalidate();
}

bool ZRColorSwatch::onEvent(const WidgetEvent& event) {
    if (!editable) return false;
    bool pressedOutside = false;
    // An event taken by this helper ends here, so a click that closes the popup cannot reach the
    // branch below and open a new one.
    if (closeColorPickerPopupOnEvent(popup.get(), event, pressedOutside)) return true;
    if (event.type == EventType::Click && (event.target == this || isAncestorOf(event.target))) {
        if (ZRPopupWindow* open = popup.get()) open->close();
        else popup = openColorPickerPopup(this, getColor(), {true, false, true});
        return true;
    }
    // The picker is recognised by its ID and then by its type; other events are left unhandled.
    if (event.type != EventType::Changed || event.target == nullptr ||
        event.target->getID() != makeZRID(kColorPickerId))
        return false;
    auto* picker = typedCast<ZRColorPicker>(event.target);
    if (picker == nullptr) return false;
    // The flag is compared before it is overwritten, and stored before the call because
    // setColorInternal copies it into the event. If a drag ends on an unchanged colour, the flag
    // goes from true to false, flagChanged is true and the closing event is still sent.
    const bool flagChanged = event.inProgress != changeInProgress;
    changeInProgress = event.inProgress;
    setColorInternal(picker->getColorHsv(), flagChanged);
    return true;
}

qk::RectT<int> ZRColorSwatch::colorRect() const {
    qk::RectT<int> r = getPaddingRect();
    if (shape != ColorSwatchShape::Circle) return r;
    // The largest centred square keeps the circle round: a padding rect at 0, 0 of 60 by 40 gives
    // side 40 and the result 10, 0, 40, 40.
    const int side = std::min(r.w, r.h);
    return {r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side};
}

void ZRColorSwatch::paintMixedDash(DrawList* list, const qk::RectT<int>& rect, qk::Color color) {
    // Both sizes are at least one pixel, so the dash does not vanish on a tiny swatch. In a rect
    // 60 wide it is 30 long and starts 15 from the left.
    const int t = std::max(1, designUnitsToPxInt(dimConv(), 2));
    const int l = std::max(1, rect.w / 2);
    list->fillQuad(qk::RectT<int>(rect.x + (rect.w - l) / 2, rect.y + (rect.h - t) / 2, l, t), color);
}

void ZRColorSwatch::paintCircle(DrawList* list, const qk::RectT<int>& rect) {
    const qk::Color color = getColor();
    // The checkerboard covers the whole rect, so a clip with radius w / 2 cuts it to the circle.
    if (hsva.alpha < 1.0f) {
        const float r = float(rect.w) / 2;
        list->pushClipRoundedRect(float(rect.x), float(rect.y), float(rect.w), float(rect.h), r, r, r, r);
        paintCheckerboard(list, rect, designUnitsToPxInt(dimConv(), 4), kWhite, kLightGrey);
        list->popClipRoundedRect();
    }
    list->beginPath();
    list->ellipse(rect);
    list->fillPath(color, 4);
    const css::ComputedStyle* style = effectiveBoxStyle();
    // Without a style the width is 0, which also keeps the next condition from reading a null
    // style.
    const float w = style != nullptr ? style->borderTopWidth * uiScale : 0.0f;
    if (w > 0 && style->borderTopColor.a() != 0) {
        list->beginPath();
        // The stroke lies half on each side of its path, so the radius shrinks by w / 2 to keep
        // the border inside the rect. With a side of 40 and a border of 2 the path radius is 19
        // and the stroke spans 18 to 20.
        list->ellipse(float(rect.x) + float(rect.w) / 2, float(rect.y) + float(rect.h) / 2, float(rect.w) / 2 - w / 2,
                      float(rect.h) / 2 - w / 2);
        list->strokePath(style->borderTopColor, w, 17);
    }
}

void ZRColorSwatch::paintRect(DrawList* list, const qk::RectT<int>& rect) {
    if (hsva.alpha >= 1.0f) {
        list->fillQuad(rect, getColor());
        return;
    }
    paintCheckerboard(list, rect, designUnitsToPxInt(dimConv(), 4), kWhite, kLightGrey);
    // A translucent colour shows its opaque form on the left and its real alpha on the right. The
    // right part takes the odd pixel: 61 splits into 30 and 31.
    qk::Color opaque = getColor();
    opaque.setA(255);
    const int half = rect.w / 2;
    list->fillQuad(qk::RectT<int>(rect.x, rect.y, half, rect.h), opaque);
    list->fillQuad(qk::RectT<int>(rect.x + half, rect.y, rect.w - half, rect.h), getColor());
}

void ZRColorSwatch::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    const qk::RectT<int> rect = colorRect();
    if (rect.w < 1 || rect.h < 1) return;
    const qk::Color dash(props.textColor);
    if (shape == ColorSwatchShape::Circle) {
        paintCircle(list, rect);
        if (mixed) paintMixedDash(list, rect, dash);
    } else {
        // Rounded corners of the box clip the colour as well.
        const css::ComputedStyle* style = effectiveBoxStyle();
        float radii[4] = {};
        // Radii and clip both use the full widget rect, although the colour fills only the padding
        // rect. With no style the radii stay 0 and no clip is pushed.
        if (style != nullptr) css::resolveCornerRadii(*style, float(getRect().w), float(getRect().h), uiScale, radii);
        const bool rounded = radii[0] > 0 || radii[1] > 0 || radii[2] > 0 || radii[3] > 0;
        if (rounded)
            list->pushClipRoundedRect(0, 0, float(getRect().w), float(getRect().h), radii[0], radii[1], radii[2],
                                      radii[3]);
        paintRect(list, rect);
        if (mixed) paintMixedDash(list, rect, dash);
        if (rounded) list->popClipRoundedRect();
    }
}

void ZRColorSwatch::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // A missing colour or shape keeps the present value; a shape text other than "circle"
        // gives a rectangle.
        if (const auto c = node_numbers::readColor(node, "color", logger)) setColor(*c);
        const qk::ImmutableString shapeText = node->getValueString("shape", {}, logger);
        if (!shapeText.empty())
            setShape(shapeText.view() == "circle" ? ColorSwatchShape::Circle : ColorSwatchShape::Rect);
        setEditable(node->getValueBool("editable", editable, logger));
    }
    ZRWidget::onInflate(info);
}

PreferredSize ZRColorSwatch::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRWidget::onCalculatePreferredContentSize(constraints);
    // The default applies only when both sizes are 0; if one is set, the other stays as the base
    // class gave it.
    if (size.prefWidth == 0 && size.prefHeight == 0) {
        size.prefWidth = designUnitsToPxInt(dimConv(), 60);
        size.prefHeight = designUnitsToPxInt(dimConv(), 60);
    }
    return size;
}

} // namespace zr
