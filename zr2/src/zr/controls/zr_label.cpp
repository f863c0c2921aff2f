/*
 * Shows a run of text that may be horizontal or vertical, and keeps the text object in step with
 * CSS, scale and font. Setters pass a value on and ask for a layout or just a repaint, depending
 * on what it affects. Measuring, painting and hit testing call setTextFont first, since sizes are
 * only right with the current font. Painting also settles the effective alignment, which later hit
 * tests read. The text's size is kept along its own line, so x is its length even when it runs
 * vertically.
 */
#include "zr/controls/zr_label.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/styling/css/style_sheet.h"

namespace zr {

// ---- Settings ------------------------------------------------------------------------

void ZRLabel::setText(const qk::ImmutableString& value) {
    if (text.equals(value.view())) return;
    invalidateLayout(3, true);
    text.setText(value);
}

void ZRLabel::setTextDirection(TextDirection direction) {
    if (direction == text.getTextDirection()) return;
    text.setTextDirection(direction);
    relayoutIfText();
}

void ZRLabel::setStartAtNewline(bool on) {
    if (on == text.getStartAtNewline()) return;
    text.setStartAtNewline(on);
    invalidateLayout(3, true);
}

void ZRLabel::setTextVertFit(TextVertFit fit) {
    if (fit == text.getTextVertFit()) return;
    invalidateLayout(3, true);
    text.setTextVertFit(fit);
}

// There is no test for an equal value here, so each call costs a layout.
void ZRLabel::setTextShaping(TextShaping shaping) {
    invalidateLayout(3, true);
    text.setTextShaping(shaping);
}

void ZRLabel::setSqueezable(bool on) {
    if (squeezable == on) return;
    squeezable = on;
    invalidateLayout(3, true);
}

void ZRLabel::setAlignTextToParentRect(bool on) {
    alignToParent = on;
    // Alignment moves the text but plays no part in the preferred size, so a repaint is enough.
    invalidate();
}

void ZRLabel::setEllipsisMode(TextEllipsisMode mode) {
    text.setEllipsisMode(mode);
    invalidate();
}

// ---- Typography from CSS ------------------------------------------------------------

void ZRLabel::applyCSSEffectiveLetterSpacing(float px) {
    // The text holds scaled pixels, so scaling comes before the comparison: 2 px at a scale of 1.5
    // is compared and stored as 3. Line height below is a factor and is not scaled.
    const float scaled = px * uiScale;
    if (scaled == text.getLetterSpacing()) return;
    text.setLetterSpacing(scaled);
    relayoutIfText();
}

void ZRLabel::applyCSSEffectiveWordSpacing(float px) {
    const float scaled = px * uiScale;
    if (scaled == text.getWordSpacing()) return;
    text.setWordSpacing(scaled);
    relayoutIfText();
}

void ZRLabel::applyCSSEffectiveLineHeight(float factor) {
    if (factor == text.getLineHeight()) return;
    text.setLineHeight(factor);
    // The cached size was measured with the old line height and must go before the text is
    // measured again.
    text.clearCachedSize();
    relayoutIfText();
}

void ZRLabel::applyCSSEffectiveTextTransform(uint8_t code, uint16_t featureHandle) {
    if (code == text.getTextTransform() && featureHandle == text.getFontFeatureHandle()) return;
    text.setTextTransform(code);
    text.setFontFeatureHandle(featureHandle);
    text.clearCachedSize();
    relayoutIfText();
}

// ---- Font ------------------------------------------------------------------------------

void ZRLabel::setTextFont() {
    const uint32_t snap = uint32_t(textPixelSnap());
    if (snap != text.getPixelSnap()) text.setPixelSnap(snap);
    if (fontValid) return;
    text.setFont(getFontSpec());
    fontValid = true;
}

void ZRLabel::onFontChanged() {
    relayoutIfText();
    // This must come before setTextFont, which would otherwise return early and keep the old font.
    fontValid = false;
    setTextFont();
}

// ---- Geometry, hits and tooltip ---------------------------------------------------

qk::RectT<int> ZRLabel::getAlignmentRect() const {
    if (!alignToParent || parent == nullptr) return getPaddingRect();
    qk::RectT<int> r = parent->getPaddingRect();
    // Moves the parent's padding rectangle into the label's coordinates by taking off the label's
    // position. A padding edge at x = 10 with the label at x = 30 becomes -20, so the result may
    // start outside the label.
    r.x -= rect.x;
    r.y -= rect.y;
    return r;
}

// Tests only the direction along the line: a point beside the text but level with its stretch
// still counts. The alignment is the one from the last paint.
bool ZRLabel::isPointOverText(qk::Vec2T<int> point) const {
    if (text.empty()) return false;
    // Setting a pending font changes the text object, which a const method may not do, yet the
    // size below would be stale without it.
    const_cast<ZRLabel*>(this)->setTextFont();
    const qk::Vec2T<int> size = text.getSize();
    const qk::Vec2T<int> origin = text.getTextPosition(getPaddingRect(), getAlignmentRect(), effectiveAlign);
    if (!text.isVertical()) return origin.x <= point.x && point.x < origin.x + size.x;
    // Text running down starts at the origin, while the other vertical direction ends there. With
    // origin.y = 100 and a length of 40, the first covers 100 to 139 and the second 60 to 99.
    const int top = text.getTextDirection() == TextDirection::Down ? origin.y : origin.y - size.x;
    return top <= point.y && point.y < top + size.x;
}

HitStatus ZRLabel::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    const HitStatus status = ZRWidget::getHitStatus(point, touch);
    // The text test can only narrow a full hit. A miss of the text still lets children be hit.
    if (!hitOnlyText || status != HitStatus::Hit) return status;
    return isPointOverText(point) ? HitStatus::Hit : HitStatus::HitChildrenOnly;
}

int ZRLabel::textExtent() const {
    const qk::RectT<int> padded = getPaddingRect();
    return text.isVertical() ? padded.h : padded.w;
}

// Compares the size cached by an earlier measurement and does not measure again.
bool ZRLabel::getDoesTextFit() const { return text.getCachedSize().x <= textExtent(); }

bool ZRLabel::getTooltip(TooltipContent* content) const {
    // A tooltip from the base class wins over the overflow one. The content pointer may be null
    // when the caller only asks whether there is a tooltip.
    if (ZRWidget::getTooltip(content)) return true;
    if (!showOverflowTooltip || text.getCachedSize().x <= textExtent()) return false;
    if (content != nullptr) content->text = text.getText();
    return true;
}

// Along the text the label may grow freely and shrinks only when squeezable; across it the size is
// fixed unless the gravity holds all bits of that axis. A horizontal text of 120 x 16 gets a width
// of 120 to 10000, or from 0 when squeezable, and a height of exactly 16, or up to 10000 with
// TopBottom.
PreferredSize ZRLabel::onCalculatePreferredContentSize(SizeConstraints) {
    setTextFont();
    const qk::Vec2T<int> size = text.getSize();
    const int w = size.x, h = size.y;
    constexpr int kOpen = 10000;
    const int g = int(getGravity());
    PreferredSize s;
    if (!text.isVertical()) {
        s.minWidth = squeezable ? 0 : w;
        s.prefWidth = w;
        s.maxWidth = std::max(w, kOpen);
        s.minHeight = s.prefHeight = h;
        s.maxHeight = (g & int(Gravity::TopBottom)) == int(Gravity::TopBottom) ? std::max(h, kOpen) : h;
    } else {
        // Vertical text swaps the axes: the line's height h becomes the width and its length w the
        // height.
        s.minWidth = s.prefWidth = h;
        s.maxWidth = (g & int(Gravity::LeftRight)) == int(Gravity::LeftRight) ? std::max(h, kOpen) : h;
        s.minHeight = squeezable ? 0 : w;
        s.prefHeight = w;
        s.maxHeight = std::max(w, kOpen);
    }
    return s;
}

// ---- Painting ----------------------------------------------------------------------

void ZRLabel::paintShadows(DrawList* list, const PaintProps& props) {
    const qk::RectT<int> clip = getPaddingRect(), alignRect = getAlignmentRect();
    const auto shadow = [&](int dx, int dy, uint32_t color) {
        // A shadow without an offset would lie exactly under the text, so it is skipped like a
        // fully transparent one.
        if (qk::Color(color).a() == 0 || (dx == 0 && dy == 0)) return;
        // The clip and alignment rectangles move together, so the shadow is laid out and cut just
        // like the text it belongs to.
        const qk::RectT<int> c{clip.x + dx, clip.y + dy, clip.w, clip.h};
        const qk::RectT<int> a{alignRect.x + dx, alignRect.y + dy, alignRect.w, alignRect.h};
        text.paint(list, c, a, qk::Color(color), props.decoration, effectiveAlign, props.pixelSnap);
    };
    const auto* more = static_cast<const css::ShadowSpec*>(props.moreShadows);
    // Later shadows are painted first, so earlier ones end up on top. With three extra shadows the
    // order is 2, 1, 0 and then the main shadow, right beneath the text. The extra offsets are
    // scaled here, while the main one is used as it comes in props.
    for (int i = int(props.moreShadowCount) - 1; i >= 0 && more != nullptr; --i)
        shadow(roundPx(double(more[i].offsetX) * uiScale), roundPx(double(more[i].offsetY) * uiScale),
               more[i].currentColor ? props.textColor : more[i].color);
    shadow(props.shadowOffsetX, props.shadowOffsetY, props.shadowColor);
}

void ZRLabel::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    // This only asks for a new layout; the current paint goes on with the size at hand.
    if (text.ligaturesReadyPendingRemeasure()) invalidateLayout(3, true);
    setTextFont();
    // A textAlign of 0 means none was given, and the label's default applies. The result is stored
    // before the shadows are painted because they use it too.
    effectiveAlign = props.textAlign != 0 ? TextAlign(props.textAlign) : defaultAlign;
    paintShadows(list, props);
    text.paint(list, getPaddingRect(), getAlignmentRect(), qk::Color(props.textColor), props.decoration,
               effectiveAlign, props.pixelSnap);
}

// ---- Resources and reflection -----------------------------------------------------------

void ZRLabel::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Each attribute falls back to the present value, so leaving it out changes no setting.
        // The base class reads its own attributes last.
        setTextDirection(inflateEnum(node, "text-direction", getTextDirection(), logger));
        setTextVertFit(inflateEnum(node, "text-vert-fit", getTextVertFit(), logger));
        setEllipsisMode(inflateEnum(node, "ellipsis-mode", getEllipsisMode(), logger));
        setSqueezable(node->getValueBool("squeezable", squeezable, logger));
        setAlignTextToParentRect(node->getValueBool("text-align-to-parent", alignToParent, logger));
        setHitOnlyText(node->getValueBool("hit-only-text", hitOnlyText, logger));
        setStartAtNewline(node->getValueBool("start-at-newline", getStartAtNewline(), logger));
        setShowOverflowTooltip(node->getValueBool("overflow-tooltip", showOverflowTooltip, logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRLabel::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRLabel";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        // Set on the label's own copy of the base table, so the base class's kind stays as it was.
        built.valueKind = WidgetTypeProperties::Text;
        static auto direction =
            makeProperty("text-direction", &ZRLabel::setTextDirection, &ZRLabel::getTextDirection, kOwner);
        describeLayoutProperty(built, direction, "Text Direction", "Direction of the text.");
        static auto fit = makeProperty("text-vert-fit", &ZRLabel::setTextVertFit, &ZRLabel::getTextVertFit, kOwner);
        describeLayoutProperty(built, fit, "Text Vertical Fit", "Vertical size calculation based on font metrics.");
        static auto ellipsis =
            makeProperty("ellipsis-mode", &ZRLabel::setEllipsisMode, &ZRLabel::getEllipsisMode, kOwner);
        describeLayoutProperty(built, ellipsis, "Ellipsis Mode",
                               "Which side to clip with \"...\" when the text overflows.\n"
                               "end: \"abcdef...\"  start: \"...uvwxyz\"");
        static auto toParent = makeProperty("text-align-to-parent", &ZRLabel::setAlignTextToParentRect,
                                            &ZRLabel::getAlignTextToParentRect, kOwner);
        describeLayoutProperty(built, toParent, "Align Text to parent rect",
                               "Align text relative to the parent widget's padding rect.");
        static auto squeeze = makeProperty("squeezable", &ZRLabel::setSqueezable, &ZRLabel::getSqueezable, kOwner);
        describeLayoutProperty(built, squeeze, "Squeezable", "Allow squeezing below preferred size, down to width 0.");
        static auto hit = makeProperty("hit-only-text", &ZRLabel::setHitOnlyText, &ZRLabel::getHitOnlyText, kOwner);
        describeLayoutProperty(built, hit, "Hit Only Text", "Only respond to input when the text itself is hit.");
        static auto newline =
            makeProperty("start-at-newline", &ZRLabel::setStartAtNewline, &ZRLabel::getStartAtNewline, kOwner);
        describeLayoutProperty(built, newline, "Start At Newline",
                               "Display text after the first newline. Useful for toggling displayed text.");
        static auto tooltip = makeProperty("overflow-tooltip", &ZRLabel::setShowOverflowTooltip,
                                           &ZRLabel::getShowOverflowTooltip, kOwner);
        describeLayoutProperty(built, tooltip, "Overflow Tooltip",
                               "Show text in a tooltip when content overflows. Ignored if a custom tooltip is set.");
        return built;
    }();
    return properties;
}

} // namespace zr
