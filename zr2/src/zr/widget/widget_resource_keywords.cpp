/*
 * Reads widget settings out of a resource node and applies them to a live widget.
 * ZRWidget::onInflate drives the work: it applies identity, value, flags, text and layout first,
 * then puts the widget into its target, and only then handles connection, font, the parent's own
 * keys and finally the rect. Composite keys go through helpers that build layout params, padding,
 * transform or font from a child node. A top-level key that is absent leaves its setting as it
 * was. inflatePart sends a sub-block through the same path for a part of a larger widget.
 */
#include "qk/string/format.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_properties.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A missing node gives the fallback, which callers fill with the current ID so that nothing
// changes. With a logger, a node without a value is reported and also keeps the fallback. A string
// becomes an ID through resourceId, the function onInflate also uses for connection names, so the
// same name leads to the same ID in both places.
ZRID getIDFromNode(ZRID fallback, ZRNode* node, Logger* logger) {
    if (node == nullptr) return fallback;
    const ZRValue& value = node->getValue();
    if (value.isNull() && logger != nullptr) {
        const std::string_view name = node->getName();
        // A string_view need not end in a null character, so each of the three %.*s takes this
        // length, as an int, ahead of its pointer.
        const int n = int(name.size());
        node->logNodeToken(*logger, LogLevel::Warning,
                           qk::sPrintf("`%.*s` in a resource carries no value. A bare word after a colon is a child, "
                                       "not a value: write `%.*s name` or `%.*s: \"name\"`.",
                                       n, name.data(), n, name.data(), n, name.data()));
        return fallback;
    }
    if (value.getType() == ZRValue::String) return resourceId(value.stringValue().view());
    return ZRID(value.getInt());
}

namespace {

// Resource sizes stay in design units: both sides of the conversion are 96.
constexpr qk::DimensionConverter kFixedConverter{96, 96};

bool isNumber(const ZRValue& v) { return v.getType() == ZRValue::Double || v.getType() == ZRValue::Int; }

// The fallback serves twice: it is returned when the key is absent, and passed to the conversion
// for a value that is no dimension.
int dimensionOf(ZRNode* node, const qk::DimensionConverter& conv, int fallback) {
    return node == nullptr ? fallback : conv.getPxFromValue(&node->getValue(), fallback);
}

// The boolean flags every widget reads, in reading order.
struct FlagKeyword {
    const char* keyword;
    bool (ZRWidget::*get)() const;
    void (ZRWidget::*set)(bool);
};
// The loop in onInflate walks this table, so a new on/off flag needs only a row here. inherit-font
// has no row and is read separately after the loop.
constexpr FlagKeyword kFlagKeywords[] = {
    {"is-group-root", &ZRWidget::isGroupRoot, &ZRWidget::setIsGroupRoot},
    {"focusable", &ZRWidget::isFocusable, &ZRWidget::setIsFocusable},
    {"key-click", &ZRWidget::getClickByKey, &ZRWidget::setClickByKey},
    {"want-long-click", &ZRWidget::getWantLongClick, &ZRWidget::setWantLongClick},
    {"ignore-input", &ZRWidget::getIgnoreInput, &ZRWidget::setIgnoreInput},
    {"ignore-direct-input", &ZRWidget::getIgnoreDirectInput, &ZRWidget::setIgnoreDirectInput},
    {"no-child-input", &ZRWidget::getNoInputToChildren, &ZRWidget::setNoInputToChildren},
    {"no-background", &ZRWidget::getPaintNoBackground, &ZRWidget::setPaintNoBackground},
    {"no-default-focus", &ZRWidget::getNoDrawDefaultFocus, &ZRWidget::setNoDrawDefaultFocus},
    {"no-key-focus-children", &ZRWidget::getNoKeyFocusChildren, &ZRWidget::setNoKeyFocusChildren},
    {"no-key-focus", &ZRWidget::getNoKeyFocus, &ZRWidget::setNoKeyFocus},
    {"parent-background", &ZRWidget::getPaintParentBackground, &ZRWidget::setPaintParentBackground},
    {"inherit-mouse-cursor", &ZRWidget::getInheritMouseCursor, &ZRWidget::setInheritMouseCursor},
};

LayoutParams readLayoutParams(const ZRWidget& widget, ZRNode* lp) {
    // Starts from the params the widget already has, so keys that aren't given keep their values:
    // with a width of 100 set, a node holding only height 20 gives 100 by 20. Without existing
    // params it starts from the defaults.
    LayoutParams params = widget.getLayoutParams() != nullptr ? *widget.getLayoutParams() : LayoutParams();
    const auto read = [lp](const char* key, int& field) {
        // An absent key leaves the field alone, while a key that is present but holds no dimension
        // passes kUnset as its fallback.
        if (ZRNode* n = lp->getNodeInternal(key)) field = dimensionOf(n, kFixedConverter, LayoutParams::kUnset);
    };
    if (ZRNode* n = lp->getNodeInternal("width")) params.setWidth(dimensionOf(n, kFixedConverter, LayoutParams::kUnset));
    if (ZRNode* n = lp->getNodeInternal("height"))
        params.setHeight(dimensionOf(n, kFixedConverter, LayoutParams::kUnset));
    read("min-width", params.minWidth);
    read("max-width", params.maxWidth);
    read("pref-width", params.prefWidth);
    read("min-height", params.minHeight);
    read("max-height", params.maxHeight);
    read("pref-height", params.prefHeight);
    return params;
}

// The short forms, else the four sides as keys (0 when absent).
qk::EdgeInset readPadding(const qk::DimensionConverter& conv, ZRNode* node) {
    qk::EdgeInset inset;
    // The node's own value is tried first, and the keys only if it has none of the short forms.
    // Unlike layout params, padding is replaced as a whole: a node with just top 4 sets the other
    // three sides to 0, whatever the widget had before.
    if (paddingFromValue(conv, node->getValue(), inset)) return inset;
    const auto side = [&](const char* key) { return int16_t(dimensionOf(node->getNodeInternal(key), conv, 0)); };
    inset.top = side("top");
    inset.right = side("right");
    inset.bottom = side("bottom");
    inset.left = side("left");
    return inset;
}

RenderTransform readRenderTransform(const ZRWidget& widget, ZRNode* node) {
    // Builds on the present transform, so a node with only a rotation keeps the translation and
    // scale.
    RenderTransform t = widget.getRenderTransform() != nullptr ? *widget.getRenderTransform() : RenderTransform();
    if (ZRNode* translate = node->getNodeInternal("translate")) {
        const ZRValue& v = translate->getValue();
        // Cleared as soon as the key exists, so a translation that isn't a pair ends up as none
        // rather than keeping the old one. Rotation and scale below differ: a value that is no
        // number leaves them as they were.
        t.translation = {};
        if (v.getType() == ZRValue::Array && v.getArray()->count() == 2) {
            // The translation is a distance, so it is converted to the widget's pixels, in float
            // to keep fractions. Rotation and scale are taken as written.
            const qk::DimensionConverter conv = widget.dimConv();
            t.translation = {conv.getPxFromValueF(v.getArray()->getValue(0), 0.0f),
                             conv.getPxFromValueF(v.getArray()->getValue(1), 0.0f)};
        }
    }
    if (ZRNode* rotate = node->getNodeInternal("rotate"); rotate != nullptr && isNumber(rotate->getValue()))
        t.rotation = rotate->getValue().getFloat();
    if (ZRNode* scale = node->getNodeInternal("scale"); scale != nullptr && isNumber(scale->getValue()))
        t.scale = scale->getValue().getFloat();
    return t;
}

void readFont(ZRWidget& widget, ZRNode* node, Logger& logger) {
    // Starts blank instead of from the widget's font, so attributes missing from the node stay
    // unset in the spec that is applied at the end.
    FontSpec spec;
    if (ZRNode* size = node->getNodeInternal("size"))
        spec.setSize(float(std::max(0, dimensionOf(size, kFixedConverter, 0))));
    const qk::ImmutableString family = node->getValueString("name", {}, logger);
    if (!family.empty()) spec.family = FontManager::instance().getFontFamilyHandle(family);
    // Presence is tested apart from the value because there are three cases: absent leaves the
    // weight unset, false sets Normal outright, and true sets Bold. Italic works the same way.
    if (node->getNodeInternal("bold") != nullptr)
        spec.setWeight(node->getValueBool("bold", false, logger) ? FontWeight::Bold : FontWeight::Normal);
    if (node->getNodeInternal("italic") != nullptr)
        spec.setStyle(node->getValueBool("italic", false, logger) ? FontStyle::Italic : FontStyle::Normal);
    // The lines belong to the widget, in its decoration bits 1 to 3.
    uint8_t lines = widget.getTextDecorationLines();
    // Changes one bit and leaves the others. Starting from underline only (2), a node with
    // underline false and strikethrough true goes 2, 0, 8. An absent key returns early, so the
    // line the widget already has survives, unlike the font attributes above.
    const auto line = [&](const char* key, uint8_t bit) {
        if (node->getNodeInternal(key) == nullptr) return;
        lines = node->getValueBool(key, false, logger) ? uint8_t(lines | bit) : uint8_t(lines & ~bit);
    };
    line("underline", 2);
    line("overline", 4);
    line("strikethrough", 8);
    widget.setTextDecorationLines(lines);
    widget.setFontSpec(spec);
}

void addToTarget(ZRWidget& widget, const InflateInfo& info, ZRNode* node, Logger& logger) {
    ZRWidget* target = info.target;
    // A widget that already has a parent stays where it is, so inflating it again doesn't add it a
    // second time.
    if (target == nullptr || widget.getParent() != nullptr) return;
    // The target's flag gives the default and z overrides it for this one widget. Any other word
    // in z leaves the flag's choice standing.
    bool back = target->getFlag(wflag::kAddAtBack);
    const qk::ImmutableString z = node->getValueString("z", {}, logger);
    if (z.view() == "back") back = true;
    else if (z.view() == "front") back = false;
    // Without a reference child, After puts the widget first in the list
    // (behind its siblings) and Before puts it last (in front).
    const WidgetZRel rel = back ? WidgetZRel::After : WidgetZRel::Before;
    if (info.addAsContent) target->addContentChildRelative(&widget, rel, nullptr);
    else target->addChildRelative(&widget, rel, nullptr);
}

} // namespace

// Only reader, node and logger are passed on; the target and the remaining fields keep their
// InflateInfo defaults instead of the outer widget's. A null block is fine for ZRWidget's own
// onInflate, which returns at once.
void inflatePart(const InflateInfo& info, ZRWidget& part, ZRNode* block) {
    InflateInfo partInfo;
    partInfo.reader = info.reader;
    partInfo.node = block;
    partInfo.logger = info.logger;
    part.onInflate(partInfo);
}

void ZRWidget::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    // Without a node nothing happens at all, and the widget isn't added to the target either.
    if (node == nullptr) return;
    Logger& logger = info.logger != nullptr ? *info.logger : systemLogger();
    const auto has = [node](const char* key) { return node->getNodeInternal(key) != nullptr; };

    if (ZRNode* idNode = node->getNodeInternal("id")) setID(getIDFromNode(getID(), idNode, &logger));
    if (ZRNode* group = node->getNodeInternal("group-id")) setGroupID(getIDFromNode(getGroupID(), group, &logger));
    // Held as an optional because it may be applied twice: here, and again once a connection
    // exists.
    const std::optional<double> value = node->getOptValueDouble("value", std::nullopt, logger);
    const auto applyValue = [this, &value, &info] {
        // Reads the optional without a test, so it may be called only when a value is present.
        // Kinds other than Double drop the fraction: 2.7 becomes 2.
        if (info.valueKind == ZRValue::Double) setValueDouble(*value);
        else setValue(int(*value));
    };
    if (value) applyValue();
    if (ZRNode* dataNode = node->getNodeInternal("data")) data.copy(dataNode->getValue());
    for (const FlagKeyword& flag : kFlagKeywords) {
        // The current setting is passed as the default, so a value that can't be read as a boolean
        // isn't meant to change the flag.
        if (has(flag.keyword)) (this->*flag.set)(node->getValueBool(flag.keyword, (this->*flag.get)(), logger));
    }
    if (has("inherit-font")) setInheritFont(node->getValueBool("inherit-font", getInheritFont(), logger));
    const qk::ImmutableString classes = node->getValueString("css-class", {}, logger);
    if (!classes.empty()) setCSSClassString(classes);
    if (has("opacity")) setOpacity(node->getValueFloat("opacity", getOpacity(), logger));

    bool found = false;
    if (has("text-align")) {
        const qk::ImmutableString align = node->getValueString("text-align", {}, logger);
        setTextAlign(EnumInfo<TextAlign>::fromString(align.view(), getTextAlign(), found));
    }
    if (has("axis")) {
        const qk::ImmutableString axis = node->getValueString("axis", {}, logger);
        setAxis(axis.view() == "x" ? LayoutAxis::X : axis.view() == "y" ? LayoutAxis::Y : getAxis());
    }
    if (has("gravity")) {
        const qk::ImmutableString gravity = node->getValueString("gravity", {}, logger);
        setGravity(EnumInfo<Gravity>::fromString(gravity.view(), getGravity(), found));
    }
    if (has("visibility")) {
        const qk::ImmutableString v = node->getValueString("visibility", {}, logger);
        setVisibility(v.view() == "visible"     ? Visibility::Visible
                      : v.view() == "invisible" ? Visibility::Invisible
                      : v.view() == "gone"      ? Visibility::Gone
                                                : getVisibility());
    }
    const qk::ImmutableString text = node->getValueString("text", {}, logger);
    // Empty text counts as no text given, so a resource can't clear the text this way; css-class
    // and tooltip behave alike.
    if (!text.empty()) setText(text);
    // Looks for the word anywhere in the string and ignores the rest. The bit is added to the
    // present state, so this can disable a widget but not enable one.
    if (node->getValueString("state", {}, logger).view().find("disabled") != std::string_view::npos)
        setStateRaw(WidgetState(uint32_t(getStateRaw()) | uint32_t(WidgetState::Disabled)));
    if (ZRNode* lp = node->getNodeInternal("lp")) setLayoutParams(readLayoutParams(*this, lp));
    if (ZRNode* pad = node->getNodeInternal("padding")) setPadding(readPadding(dimConv(), pad));
    if (ZRNode* transform = node->getNodeInternal("render-transform"))
        setRenderTransform(readRenderTransform(*this, transform));
    const qk::ImmutableString tooltip = node->getValueString("tooltip", {}, logger);
    if (!tooltip.empty()) setTooltipText(tooltip);

    // Has to come before the steps below: the connection is made from the widget's place in the
    // tree, onInflateChild needs the parent set here, and the gravity rect is worked out against
    // that parent.
    addToTarget(*this, info, node, logger);

    if (ZRNode* connection = node->getNodeInternal("connection")) {
        qk::ImmutableString name = connection->getValueString("name", {}, logger);
        // The target may be a child key "name" or the node's own value; the child key wins.
        if (name.empty()) name = connection->getValue().getAsString();
        setConnection(resourceId(name.view()), connection->getValueBool("global", false, logger));
        // Set again and announced, so that the value reaches the new
        // connection.
        if (value) {
            applyValue();
            WidgetEvent changed(EventType::Changed);
            invokeEvent(changed);
        }
    }
    if (ZRNode* font = node->getNodeInternal("font")) readFont(*this, font, logger);
    // Lets the parent read keys of its own from the same node. By now everything but the rect has
    // been applied to the child.
    if (parent != nullptr) parent->onInflateChild(this, info);
    if (ZRNode* rectNode = node->getNodeInternal("rect")) {
        const ZRValue& r = rectNode->getValue();
        // Anything but an array of four is ignored. An entry that is no dimension falls back to 0
        // here, whereas writeRect refuses the whole rect.
        if (r.getType() == ZRValue::Array && r.getArray()->count() == 4) {
            const qk::DimensionConverter conv = dimConv();
            int parts[4];
            for (int i = 0; i < 4; ++i) parts[i] = conv.getPxFromValue(r.getArray()->getValue(i), 0);
            setRectFromGravityRect(GravityRect{parts[0], parts[1], parts[2], parts[3]});
        }
    }
}

} // namespace zr
