/*
 * Moves itself over a picked widget and paints the widget's boxes and a name tag there. follow
 * takes a snapshot of the target's edges, rectangle and label, and onPaint works from that
 * snapshot, so a target that changes size needs another follow. Painting happens in the overlay's
 * own coordinates, where (0, 0) is the corner of the target's margin box. The excluded widget's
 * rectangle is worked out anew at each paint, cut out of the bands and kept clear of the tag.
 */
#include "zr/devtools/debug_info/pages/inspect_overlay.h"

#include "qk/math/dimension_converter.h"
#include "qk/string/format.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css_paint/css_widget_inspection.h"

#include <utility>

namespace zr {

namespace {

constexpr uint32_t kFillFlags = 4;
constexpr uint32_t kLabelTextFlags = 0x11;

// A colour variable, following one reference to another variable.
const css::CSSValue* colourOf(const css::CSSVariables& vars, const char* name) {
    const css::CSSVariables::Entry* e = vars.find(makeZRID(name));
    // The payload of a reference is the id of the other variable. One step is followed: a
    // reference that leads to a second reference gives null.
    if (e != nullptr && e->value.kind == css::ValueKind::VarRef) e = vars.find(e->value.payload);
    return e != nullptr && e->value.kind == css::ValueKind::Color ? &e->value : nullptr;
}

qk::RectT<int> inset(const qk::RectT<int>& r, const qk::EdgeInset& e) {
    return r.shrink(e.left, e.top, e.right, e.bottom);
}

bool positive(const qk::RectT<int>& r) { return r.w > 0 && r.h > 0; }

// Empty rectangles overlap nothing, so an empty excluded area never pushes the tag away.
bool overlaps(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    return positive(a) && positive(b) && a.intersects(b);
}

} // namespace

InspectOverlay::InspectOverlay() {
    setGravity(Gravity::Default); // left and top
    setIgnoreInput(true);
}

void InspectOverlay::setPalette(const css::CSSVariables& vars) {
    // Has to come before the lookups that colourOf makes in these variables.
    vars.ensureSorted();
    struct Band {
        const char* name;
        qk::Color* colour;
    };
    const Band bands[] = {{"--inspect-margin", &marginColor},
                          {"--inspect-border", &borderColor},
                          {"--inspect-padding", &paddingColor},
                          {"--inspect-content", &contentColor}};
    for (const Band& s : bands)
        if (const css::CSSValue* v = colourOf(vars, s.name)) *s.colour = qk::Color(v->payload);
}

void InspectOverlay::placeOnTop(ZRWidget* root) {
    // Already the last child of this root: nothing to move, so repeated calls don't detach and
    // insert the overlay again.
    if (root == nullptr || (getParent() == root && getNextSibling() == nullptr)) return;
    if (getParent() != nullptr) getParent()->removeChild(this);
    root->addChildRelative(this, WidgetZRel::Before, nullptr);
}

void InspectOverlay::follow(ZRWidget* newTarget, ZRWidget* newExcluded) {
    target = newTarget;
    excluded = newExcluded;
    // A null target, the overlay itself and a widget without a root all give no root, and the
    // overlay hides.
    ZRWidget* root = newTarget != nullptr && newTarget != this ? newTarget->getParentRoot() : nullptr;
    if (root == nullptr) {
        setVisibility(Visibility::Gone);
        return;
    }
    placeOnTop(root);
    setVisibility(Visibility::Visible);
    margin = newTarget->getMarginInset();
    border = newTarget->getBorderWidthInset();
    paddingInset = newTarget->getPadding();
    const qk::RectT<int> r = newTarget->getRectInRoot();
    // The target's rectangle is its border box; the overlay grows it by the margin. A target at
    // (50, 40) sized 100 x 30 with margins of 10 gives (40, 30) sized 120 x 50.
    setRect(r.expand(margin.left, margin.top, margin.right, margin.bottom));
    // The content is what remains inside border and padding: width 100 with borders of 1 and
    // paddings of 8 leaves 82.
    const int contentW = r.w - border.left - border.right - paddingInset.left - paddingInset.right;
    const int contentH = r.h - border.top - border.bottom - paddingInset.top - paddingInset.bottom;
    const qk::ImmutableString identity = css::cssFormatWidgetIdentity(*newTarget);
    label = qk::sPrintf("%.*s  %d x %d", int(identity.view().size()), identity.view().data(), contentW, contentH);
    invalidate();
}

qk::RectT<int> InspectOverlay::excludedRect() const {
    const ZRWidget* area = excluded.get();
    if (area == nullptr || area->getParentRoot() != getParentRoot()) return {};
    return area->getRectInRoot().offset(-getRect().x, -getRect().y);
}

// Cuts full-width strips above and below the overlap, then the left and right remains at the
// overlap's height, so the pieces don't cover each other. For a = (0, 0, 100, 100) and b = (20,
// 30, 40, 50) they are (0, 0, 100, 30), (0, 80, 100, 20), (0, 30, 20, 50) and (60, 30, 40, 50).
// Without an overlap `a` comes back whole; if `b` covers it the count is 0. `out` needs room for
// four.
int InspectOverlay::subtract(const qk::RectT<int>& a, const qk::RectT<int>& b, qk::RectT<int>* out) {
    const qk::RectT<int> i = a.clip(b);
    if (!positive(i) || !a.intersects(b)) {
        out[0] = a;
        return 1;
    }
    int n = 0;
    if (a.y < b.y) out[n++] = qk::RectT<int>(a.x, a.y, a.w, i.y - a.y);
    if (i.bottom() < a.bottom()) out[n++] = qk::RectT<int>(a.x, i.bottom(), a.w, a.bottom() - i.bottom());
    if (a.x < i.x) out[n++] = qk::RectT<int>(a.x, i.y, i.x - a.x, i.h);
    if (i.right() < a.right()) out[n++] = qk::RectT<int>(i.right(), i.y, a.right() - i.right(), i.h);
    return n;
}

void InspectOverlay::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    if (target.get() == nullptr || list == nullptr) return;
    const qk::RectT<int> excludedArea = excludedRect();
    paintBoxes(list, excludedArea);
    paintLabel(list, excludedArea);
}

void InspectOverlay::paintBoxes(DrawList* list, const qk::RectT<int>& excludedArea) const {
    const qk::RectT<int> marginBox(0, 0, getRect().w, getRect().h);
    const qk::RectT<int> borderBox = inset(marginBox, margin);
    const qk::RectT<int> paddingBox = inset(borderBox, border);
    const qk::RectT<int> contentBox = inset(paddingBox, paddingInset);
    const std::pair<qk::RectT<int>, qk::Color> boxes[] = {
        {marginBox, marginColor}, {borderBox, borderColor}, {paddingBox, paddingColor}, {contentBox, contentColor}};
    // Each box is filled whole, not as a ring, so the see-through colours add up towards the
    // content.
    for (const auto& [box, colour] : boxes) {
        if (!positive(box)) continue;
        qk::RectT<int> pieces[4];
        const int n = subtract(box, excludedArea, pieces);
        for (int i = 0; i < n; ++i) {
            list->beginPath();
            list->rect(pieces[i]);
            list->fillPath(colour, kFillFlags);
        }
    }
}

void InspectOverlay::paintLabel(DrawList* list, const qk::RectT<int>& excludedArea) {
    FontPtr font = getFont();
    if (!font) return;
    const TextPaintConfig config = FontStash::makeTextConfig(font, qk::Color(255, 255, 255), kLabelTextFlags);
    const qk::DimensionConverter conv = dimConv();
    const int padX = conv.scaleInt(6), padY = conv.scaleInt(3);
    const float s = conv.scaleFloat(1.0f);
    const int h = getRect().h;
    const float above = float(margin.top) - 20 * s;
    const float below = float(h - margin.bottom) + 4 * s;
    const float x = float(margin.left + padX);
    // The tag goes above the border box unless that would leave the root at the top. With scale 1,
    // a top margin of 10 and the overlay at y 5, above is -10 and 5 - 10 is negative, so below is
    // used.
    float y = float(getRect().y) + above < 0 ? below : above;
    const std::string_view text = label.view();
    const auto boxAt = [&](float originY) {
        qk::RectT<int> bounds;
        FontStash::textBounds(config, {x, originY}, text, bounds);
        return bounds.expand(padX, padY, padX, padY);
    };
    qk::RectT<int> box = boxAt(y);
    if (overlaps(box, excludedArea)) {
        // A y at or past the top margin means the tag was below, so this tries the other side; if
        // that is covered too, no tag is drawn.
        y = y >= float(margin.top) ? above : below;
        box = boxAt(y);
        if (overlaps(box, excludedArea)) return;
    }
    list->beginPath();
    list->roundedRect(box, 3 * s);
    list->fillPath(qk::Color(0, 0, 0).transparent(0.85f), kFillFlags);
    FontStash::drawText(list, config, {x, y}, text);
}

} // namespace zr
