#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/edge_fade_style.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/styling/css/style_context.h"
#include "zr/text/zr_edit_field_custom.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kStringPaintFlags = 0x11;
constexpr ZRID kSelectionBgVar = makeZRID("--edit-selection-bg");
constexpr ZRID kEditorBgVar = makeZRID("--text-editor-bg");

bool transparent(qk::Color c) { return (c.value >> 24) == 0; }

qk::Color withAlphaFactor(qk::Color c, float factor) {
    const int a = std::clamp(int(std::lround(float(c.value >> 24) * factor)), 0, 255);
    return qk::Color((c.value & 0x00FFFFFFu) | (uint32_t(a) << 24));
}

} // namespace

// ---- Engine draw callbacks -------------------------------------------------------------

void ZREditFieldCustom::drawString(DrawList* list, qk::Vec2T<float> pos, Font* font, qk::Color color,
                                   std::string_view text) {
    if (font == nullptr) return;
    TextPaintConfig config = FontStash::makeTextConfig(FontPtr(font), color, kStringPaintFlags);
    config.pixelSnap = 0;
    edit->applyTypography(config);
    FontStash::drawText(list, config, pos, text);
}

void ZREditFieldCustom::drawCaretString(DrawList* list, qk::Vec2T<float> pos, Font* font, std::string_view text) {
    drawString(list, pos, font, getCSSVarColorByHash(kEditorBgVar, qk::Color(0xFFFFFFFFu)), text);
}

void ZREditFieldCustom::drawRect(DrawList* list, const qk::RectT<int>& r, qk::Color color, float thickness) {
    list->strokeQuad(float(r.x), float(r.y), float(r.w), float(r.h), color, thickness);
}

void ZREditFieldCustom::drawRectFill(DrawList* list, const qk::RectT<int>& rect, qk::Color color) {
    list->fillQuad(rect, color);
}

bool ZREditFieldCustom::fillDrawnRect(DrawList* list, const qk::RectT<int>& rect, qk::Color color) {
    const qk::Color c = transparent(color) ? edit->selectionColor : color;
    if (transparent(c)) return false;
    drawRectFill(list, rect, c);
    return true;
}

void ZREditFieldCustom::drawTextSelectionBg(DrawList* list, const qk::RectT<int>& rect, qk::Color color) {
    fillDrawnRect(list, rect, color);
}

void ZREditFieldCustom::drawContentSelectionFg(DrawList* list, const qk::RectT<int>& rect, qk::Color color) {
    fillDrawnRect(list, rect, color);
}

void ZREditFieldCustom::drawCaret(DrawList* list, const qk::RectT<int>& rect) {
    if (!isFocused() || edit->readOnly || transparent(edit->caret.color)) return;
    if (edit->caret.style == CaretStyle::BlockOutline) drawRect(list, rect, edit->caret.color, 1.0f);
    else drawRectFill(list, rect, edit->caret.color);
}

// ---- Colours ---------------------------------------------------------------------------

void ZREditFieldCustom::refreshCSSEditColors() {
    if (colorsFresh) return;
    const css::ComputedStyle* style = cssCurrentStyle();
    if (style == nullptr) return;
    edit->caret.color = transparent(style->caretColor) ? cssInheritedColor(css::kCaretColor) : style->caretColor;
    edit->selectionColor = getCSSVarColorByHash(kSelectionBgVar, qk::Color(0u));
    colorsFresh = true;
}

qk::Color ZREditFieldCustom::placeholderColor(const PaintProps& props) const {
    const css::ComputedStyle* style = cssCurrentStyle();
    qk::Color c = style != nullptr ? style->placeholderColor : qk::Color(0u);
    if (transparent(c)) c = cssInheritedColor(css::kPlaceholderColor);
    if (!transparent(c)) return c;
    static const css::RootStyle builtIn;
    const css::StyleContext* context = getStyleContext();
    const float factor = context != nullptr ? context->rootStyle.placeholderOpacity : builtIn.placeholderOpacity;
    return withAlphaFactor(qk::Color(props.textColor), factor);
}

// ---- Viewport paint -------------------------------------------------------------------

void ZREditFieldScrollRoot::paintStyleEdit(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip) {
    ZREditFieldCustom* f = field();
    if (f == nullptr) return;
    f->setStyleEditFont();
    f->refreshCSSEditColors();
    StyleEdit& e = f->engine();
    const int lh = f->lineHeight();
    const qk::RectT<int> content{0, 0, rect.w, rect.h};
    const qk::Vec2T<int> padded = e.getPaddedContentSize();
    const bool clipped = padded.x > rect.w || padded.y > rect.h;
    if (clipped) {
        list->pushState();
        list->intersectScissor(content);
    }
    if (e.empty()) {
        WidgetString& placeholder = f->placeholderString();
        if (!placeholder.empty())
            placeholder.paint(list, {e.paddingLeft, e.paddingTop, rect.w - e.paddingLeft, lh},
                              f->placeholderColor(props), props.decoration, placeholder.getTextAlign(),
                              props.pixelSnap);
    }
    const bool deriveWhitespace = e.whitespaceVisibility != WhiteSpaceVisibility::None && transparent(e.whitespaceColor);
    if (deriveWhitespace) e.whitespaceColor = withAlphaFactor(qk::Color(props.textColor), 0.5f);
    e.paint(list, clip, f->getFontSpec(), qk::Color(props.textColor));
    if (f->getMarkedLength() > 0)
        e.paintUnderline(list, f->getMarkedStart(), f->getMarkedStart() + f->getMarkedLength(),
                         qk::Color(props.textColor));
    if (deriveWhitespace) e.whitespaceColor = qk::Color(0u);
    if (clipped) list->popState();
}

void ZREditFieldScrollRoot::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    paintStyleEdit(list, props, clip);
    ZREditFieldCustom* f = field();
    if (f == nullptr || !f->getPaintOverflowFadeout()) return;
    const ScrollInfo info = f->getScrollInfo();
    const EdgeFadeStyle style = resolveEdgeFadeStyle(f);
    const int gutter = f->engine().gutterWidth;
    if (gutter != 0 && info.x.max > info.x.min) {
        paintEdgeFadeout(list, {gutter, 0, rect.w - gutter, rect.h}, toScrollExtent(info), style);
        ScrollInfo vertical = info;
        vertical.x = {};
        paintEdgeFadeout(list, {0, 0, std::min(rect.w, gutter), rect.h}, toScrollExtent(vertical), style);
    } else {
        paintEdgeFadeout(list, {0, 0, rect.w, rect.h}, toScrollExtent(info), style);
    }
}

// ---- Font zoom ------------------------------------------------------------------------

float ZREditFieldCustom::calculateZoomedFontSize(FontSpec spec) const { return std::max(spec.getSize() * fontZoom, 1.0f); }

FontSpec ZREditFieldCustom::onCalculateFontSpec(FontSpec inherited, FontSpec inlineSpec) {
    FontSpec spec = ZRWidget::onCalculateFontSpec(inherited, inlineSpec);
    spec.setSize(calculateZoomedFontSize(spec));
    return spec;
}

void ZREditFieldCustom::setFontZoom(float zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == fontZoom) return;
    fontZoom = zoom;
    if (parent != nullptr) {
        const FontSpec base = ZRWidget::onCalculateFontSpec(parent->getFontSpec(), inlineFontSpec);
        if (calculateZoomedFontSize(base) == fontSpec.getSize()) return;
    }
    invalidateCachedFontSpec();
}

bool ZREditFieldCustom::handleWheelZoom(const WidgetEvent& event) {
    if (event.type != EventType::Wheel || event.modifierKeys != modifier::kSuper || !wheelZoom) return false;
    setStyleEditFont();
    const int y = int(scrollInfo.y.position);
    zoomAnchorLine = 0;
    zoomAnchorFraction = 0.0f;
    if (TextBlock* block = edit->findBlock(y)) {
        zoomAnchorLine = block->lineNr;
        zoomAnchorFraction = block->height < 1 ? 0.0f : float(y - block->ypos) / float(block->height);
    }
    ++scrollLock;
    setFontZoom(fontZoom * std::pow(2.0f, -event.wheelDeltaY / 24.0f));
    --scrollLock;
    return true;
}

void ZREditFieldCustom::onFontChanged() {
    fontApplied = false;
    ++scrollLock;
    setStyleEditFont();
    --scrollLock;
    scrollRoot.invalidateLayout(3);
    if (zoomAnchorLine >= 0) {
        if (TextBlock* block = edit->findBlockByLineNr(zoomAnchorLine)) {
            const int y = block->ypos + int(std::lround(zoomAnchorFraction * float(block->height)));
            scrollToInternal({int(scrollInfo.x.position), y}, true, true);
        }
        zoomAnchorLine = -1;
    }
}

} // namespace zr
