/*
 * Draws a widget's margin, border, padding and content as nested boxes, with two lines of sizes
 * below. setWidget takes a snapshot in DIPs and keeps no pointer to the widget, so later changes
 * appear only after another call. Measuring and painting share diagramFont and computeLayout,
 * which keeps the requested size and the drawn diagram in step.
 */
#include "zr/devtools/debug_info/pages/css_box_model_view.h"

#include "qk/math/dimension_converter.h"
#include "qk/string/format.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/widget_context_state.h"

#include <algorithm>
#include <string>

namespace zr {

namespace {

constexpr uint32_t kFillFlags = 4;
constexpr uint32_t kStrokeFlags = 0x10;
constexpr uint32_t kTopLeftText = 0x11;
constexpr uint32_t kLabelText = 0x41;
constexpr uint32_t kNumberText = 0x42;
constexpr int kNoLimit = 10000;

const qk::Color kMarginFill(0xf6, 0xb2, 0x6b);
const qk::Color kBorderFill(0xfd, 0xd8, 0xa8);
const qk::Color kPaddingFill(0xb7, 0xd6, 0xa0);
const qk::Color kContentFill(0x8c, 0xb3, 0xdb);
const qk::Color kOutline(0, 0, 0, 0x3c);
const qk::Color kInk(20, 20, 24);
const qk::Color kPlaceholder(0x78, 0x78, 0x80);
const qk::Color kInfo(0x96, 0x96, 0x9e);

using RectF = qk::RectT<float>;

// The size turns negative when the inset exceeds half of it; the drawing helpers skip such boxes.
RectF insetBy(const RectF& r, float dx, float dy) {
    return RectF(r.x + dx, r.y + dy, r.w - 2 * dx, r.h - 2 * dy);
}

std::string number(int v) {
    return std::string(qk::sPrintf("%d", v).view());
}

qk::ImmutableString contentText(qk::Vec2T<int> size) {
    return qk::sPrintf("%d x %d", size.x, size.y);
}

// Min and preferred sizes come in pixels; maxima only below the no-limit mark.
int minOrPrefToDip(const qk::DimensionConverter& conv, int px) {
    return conv.unscaleInt(px);
}
int maxToDip(const qk::DimensionConverter& conv, int px) {
    // 10000 and above is the no-limit mark and must pass unscaled. At 192 DPI it would otherwise
    // become 5000 and be shown as a real maximum.
    return px <= 9999 ? conv.unscaleInt(px) : px;
}

// A maximum at the mark is shown as a dash, for example "10 / 50 / -".
std::string rangeText(int min, int pref, int max) {
    return std::string(
        qk::formatImmutable("{} / {} / {}", min, pref, max >= kNoLimit ? std::string("-") : number(max))
            .view());
}

void boxModelFillBox(DrawList* list, const RectF& box, qk::Color fill, bool dashed, float scale) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(box.w > 0) || !(box.h > 0)) return;
    list->beginPath();
    list->rect(box.x, box.y, box.w, box.h);
    list->fillPath(fill, kFillFlags);
    list->beginPath();
    list->rect(box.x, box.y, box.w, box.h);
    // The outline grows with the DPI but never gets thinner than one pixel.
    const float width = std::max(scale, 1.0f);
    if (dashed)
        list->strokePathDashed(kOutline, width, kStrokeFlags, DashParameters{6 * scale, 0.5f, 0});
    else
        list->strokePath(kOutline, width, kStrokeFlags);
}

void boxModelLabelBox(DrawList* list, const TextPaintConfig& labelConfig, const TextPaintConfig& numberConfig,
                      const RectF& outer, const RectF& inner, std::string_view name,
                      const qk::EdgeInset& values, float scale) {
    if (!(outer.w > 0) || !(outer.h > 0)) return;
    const float topMiddle = (outer.y + inner.y) / 2;
    const float bottomMiddle = (outer.bottom() + inner.bottom()) / 2;
    const float centreX = outer.x + outer.w / 2, centreY = outer.y + outer.h / 2;
    FontStash::drawText(list, labelConfig, {outer.x + 5 * scale, topMiddle}, name);
    FontStash::drawText(list, numberConfig, {centreX, topMiddle}, number(values.top));
    FontStash::drawText(list, numberConfig, {centreX, bottomMiddle}, number(values.bottom));
    FontStash::drawText(list, numberConfig, {(outer.x + inner.x) / 2, centreY}, number(values.left));
    FontStash::drawText(list, numberConfig, {(outer.right() + inner.right()) / 2, centreY},
                        number(values.right));
}

} // namespace

CSSBoxModelView::CSSBoxModelView() {
    clear();
    setIgnoreInput(true);
}

CSSBoxModelView::~CSSBoxModelView() = default;

// Requests no repaint itself; setWidget does so on both of its paths. The maxima start at the
// no-limit mark instead of 0, which would read as a real limit.
void CSSBoxModelView::clear() {
    margin = border = paddingValues = qk::EdgeInset();
    contentSize = borderBoxSize = {0, 0};
    measured = PreferredSize{0, 0, kNoLimit, 0, 0, kNoLimit, 0};
    shown = false;
}

// This is the view's own DPI factor, used for drawing only; the inspected widget's numbers are
// converted with that widget's converter.
float CSSBoxModelView::scale() const {
    return dimConv().scaleFloat(1.0f);
}

void CSSBoxModelView::setWidget(ZRWidget* widget) {
    clear();
    if (widget == nullptr) {
        invalidate();
        return;
    }
    // The sizes read below are pixels at the inspected widget's DPI, which may differ from this
    // view's.
    const qk::DimensionConverter conv = widget->dimConv();
    margin = conv.pxToDip(widget->getMarginInset());
    border = conv.pxToDip(widget->getBorderWidthInset());
    paddingValues = conv.pxToDip(widget->getPadding());
    const qk::RectT<int> rect = widget->getRect();
    borderBoxSize = conv.pxToDip(qk::Vec2T<int>(rect.w, rect.h));
    shown = true;
    // The rectangle is the border box, so the margin is not subtracted. A width of 200 with
    // borders of 1 and paddings of 8 on both sides leaves 182.
    contentSize.x = borderBoxSize.x - border.left - border.right - paddingValues.left - paddingValues.right;
    contentSize.y = borderBoxSize.y - border.top - border.bottom - paddingValues.top - paddingValues.bottom;
    PreferredSize ps;
    {
        // The inner block ends this scope right after the one measuring call, before the results
        // are converted.
        SanctionedMeasureScope sanctioned;
        ps = widget->getPreferredSize(SizeConstraints{});
    }
    measured.minWidth = minOrPrefToDip(conv, ps.minWidth);
    measured.prefWidth = minOrPrefToDip(conv, ps.prefWidth);
    measured.maxWidth = maxToDip(conv, ps.maxWidth);
    measured.minHeight = minOrPrefToDip(conv, ps.minHeight);
    measured.prefHeight = minOrPrefToDip(conv, ps.prefHeight);
    measured.maxHeight = maxToDip(conv, ps.maxHeight);
    measured.dependency = ps.dependency;
    invalidate();
}

// The font is fetched again only when the rounded pixel size changes or the last fetch gave none.
// At 120 DPI, 10 DIPs are 12.5 pixels and round to 13. The cached member owns the returned font,
// and the result may be null.
Font* CSSBoxModelView::diagramFont() {
    const int pixels = int(dimConv().scaleFloat(10.0f) + 0.5f);
    if (!font || fontPixelSize != pixels) {
        FontSpec spec = getFontSpec();
        spec.setSize(float(pixels));
        font = FontManager::instance().getFont(spec, FontMissAll);
        fontPixelSize = pixels;
    }
    return font.get();
}

CSSBoxModelView::Layout CSSBoxModelView::computeLayout(Font* diagram) {
    const float s = scale();
    Layout layout;
    // Without a font only the cell size is set, and the totals keep their initial values.
    if (diagram == nullptr) {
        layout.cellWidth = 16 * s;
        layout.cellHeight = 14 * s;
        return layout;
    }
    const TextPaintConfig config = FontStash::makeTextConfig(FontPtr(diagram), kTopLeftText);
    RectF zero;
    FontStash::textBounds(config, "0", zero);
    const float lineHeight = zero.w > 0 ? zero.h : 0.0f;
    layout.cellHeight = lineHeight + 5 * s;
    float widest = 0;
    // One width fits all twelve numbers, so the bands are equally wide on every side whatever the
    // real values are.
    for (const qk::EdgeInset* e : {&margin, &border, &paddingValues})
        for (int v : {e->left, e->top, e->right, e->bottom})
            widest = std::max(widest, FontStash::textWidth(config, number(v)));
    // At scale 1 a widest number of 21 pixels gives cells of 28, while one of 5 pixels gets the
    // minimum of 16.
    layout.cellWidth = std::max(widest + 7 * s, 16 * s);
    layout.centreWidth = FontStash::textWidth(config, contentText(contentSize)) + 14 * s;
    layout.centreHeight = layout.cellHeight;
    // Three bands on each side make six cells in width, and three above and below plus the content
    // row make seven in height. Cells of 16 x 17 with a centre of 60 give 156 x 119.
    layout.totalWidth = 6 * layout.cellWidth + layout.centreWidth;
    layout.totalHeight = 7 * layout.cellHeight;
    return layout;
}

qk::ImmutableString CSSBoxModelView::borderBoxLine() const {
    return qk::formatImmutable("border box {} x {}   dep {}", borderBoxSize.x, borderBoxSize.y,
                               measured.dependency);
}

qk::ImmutableString CSSBoxModelView::preferredSizeLine() const {
    return qk::formatImmutable("pref w {}   h {}   (min / pref / max)",
                               rangeText(measured.minWidth, measured.prefWidth, measured.maxWidth),
                               rangeText(measured.minHeight, measured.prefHeight, measured.maxHeight));
}

PreferredSize CSSBoxModelView::onCalculatePreferredContentSize(SizeConstraints) {
    const Layout layout = computeLayout(diagramFont());
    PreferredSize ps;
    ps.minWidth = ps.prefWidth = int(layout.totalWidth);
    ps.maxWidth = kNoLimit;
    // Equal minimum, preferred and maximum pin the height, while the width may grow. The extra 30
    // DIPs are for the two lines under the diagram.
    ps.minHeight = ps.prefHeight = ps.maxHeight = int(30 * scale() + layout.totalHeight);
    ps.dependency = 0;
    return ps;
}

void CSSBoxModelView::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    Font* diagram = diagramFont();
    if (diagram == nullptr || list == nullptr) return;
    const FontPtr fontRef(diagram);
    const float s = scale();
    if (!shown) {
        FontStash::drawText(list, FontStash::makeTextConfig(fontRef, kPlaceholder, kTopLeftText),
                            {4 * s, 4 * s}, "(no selection)");
        return;
    }
    const qk::RectT<int> p = getPaddingRect();
    const Layout layout = computeLayout(diagram);
    // The diagram is centred, and pinned to the left edge when the space is too narrow: 300 pixels
    // for a diagram of 156 leave 72 on the left, while 100 pixels give 0 and it runs over on the
    // right.
    const RectF marginBox(float(p.x) + std::max((float(p.w) - layout.totalWidth) / 2, 0.0f), float(p.y),
                          layout.totalWidth, layout.totalHeight);
    // Every step insets by one cell and not by the real margin, border or padding, so the diagram
    // is not to scale.
    const RectF borderBox = insetBy(marginBox, layout.cellWidth, layout.cellHeight);
    const RectF paddingBox = insetBy(borderBox, layout.cellWidth, layout.cellHeight);
    const RectF contentBox = insetBy(paddingBox, layout.cellWidth, layout.cellHeight);
    // The order runs from the outside in, because each fill covers its whole rectangle and would
    // hide smaller boxes painted before it.
    boxModelFillBox(list, marginBox, kMarginFill, true, s);
    boxModelFillBox(list, borderBox, kBorderFill, false, s);
    boxModelFillBox(list, paddingBox, kPaddingFill, true, s);
    boxModelFillBox(list, contentBox, kContentFill, false, s);

    const TextPaintConfig labels = FontStash::makeTextConfig(fontRef, kInk, kLabelText);
    const TextPaintConfig numbers = FontStash::makeTextConfig(fontRef, kInk, kNumberText);
    boxModelLabelBox(list, labels, numbers, marginBox, borderBox, "margin", margin, s);
    boxModelLabelBox(list, labels, numbers, borderBox, paddingBox, "border", border, s);
    boxModelLabelBox(list, labels, numbers, paddingBox, contentBox, "padding", paddingValues, s);
    if (contentBox.w > 0 && contentBox.h > 0)
        FontStash::drawText(list, numbers, {contentBox.x + contentBox.w / 2, contentBox.y + contentBox.h / 2},
                            contentText(contentSize));

    const TextPaintConfig info = FontStash::makeTextConfig(fontRef, kInfo, kTopLeftText);
    // The lines start 5 DIPs below the diagram and one cell height apart, aligned with the margin
    // box instead of the view's edge.
    const float infoY = float(p.y) + layout.totalHeight + 5 * s;
    FontStash::drawText(list, info, {marginBox.x, infoY}, borderBoxLine());
    FontStash::drawText(list, info, {marginBox.x, infoY + layout.cellHeight}, preferredSizeLine());
}

} // namespace zr
