/*
 * Builds one outline over the widget's padding rectangle and fills and strokes it in passes below
 * and above the held widgets. onInflate reads the layout node into the shape, fill and stroke
 * records, and the setters replace those records and ask for a repaint. onPaint draws the parts
 * that belong under the children; onPaintChildren draws the children, clipped if asked, and then
 * the parts on top. Both passes and the clip take their path from addPath, so the clip edge and
 * the drawn edge agree.
 */
#include "zr/controls/zr_shape.h"

#include "zr/graphics/image/image_manager.h"
#include "zr/layout/layout_inflate.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <cmath>
#include <numbers>
#include <string_view>

namespace zr {

namespace {

constexpr int kDefaultSizeDesignUnits = 100;

// An unknown keyword keeps the current value; an empty blend keyword means
// no blend mode.
template <class E> E readKeyword(ZRNode* node, const char* key, E current, Logger& logger) {
    // Presence is tested first because an absent key would otherwise read as the empty default and
    // be looked up like a keyword that was really given.
    if (node->getNode(key) == nullptr) return current;
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    const int index = EnumInfo<E>::getIndexFromKeyword(text.view());
    // The index is a position in kInfo, not the enum's value, so the value is taken from the entry
    // found there.
    return index < 0 ? current : E(EnumInfoDef<E>::kInfo[index].value);
}

// An absent or empty text keeps the current colour, so a layout can override some colours and
// leave the others alone.
qk::Color readColor(ZRNode* node, const char* key, qk::Color current, Logger& logger) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    return text.empty() ? current : qk::Color::fromString(text.view());
}

// Accepts a null node. Each component falls back on its own: a node with only x = 10 over a
// current {0, 200} gives {10, 200}.
qk::Vec2T<float> readVec(ZRNode* node, const char* key, qk::Vec2T<float> current, Logger& logger) {
    ZRNode* vec = node != nullptr ? node->getNode(key) : nullptr;
    if (vec == nullptr) return current;
    return {vec->getValueFloat("x", current.x, logger), vec->getValueFloat("y", current.y, logger)};
}

// Each key falls back to the value already in the record, so reading a partial node changes only
// what it names. Lengths stay in design units here and are scaled when painted.
void readShape(ZRNode* node, ZRShape::Shape& s, Logger& logger) {
    s.clipPath = node->getValueBool("clip-path", s.clipPath, logger);
    s.cornerRadius = node->getValueFloat("corner-radius", s.cornerRadius, logger);
    s.cornerCount = node->getValueInt("corner-count", s.cornerCount, logger);
    s.ratio = node->getValueFloat("ratio", s.ratio, logger);
    s.type = readKeyword(node, "type", s.type, logger);
    s.paintOrder = readKeyword(node, "paint-order", s.paintOrder, logger);
    s.blendMode = readKeyword(node, "blend-mode", s.blendMode, logger);
    s.textColor = readColor(node, "text-color", s.textColor, logger);
}

// Every gradient and pattern node present is read, whatever the fill type, so switching the type
// later finds its settings in place. Keys inside the gradient nodes are camelCase, unlike the
// hyphenated ones around them. The image path is left to onInflate, which has the widget needed to
// load it.
void readFill(ZRNode* node, ZRShape::Fill& f, Logger& logger) {
    f.type = readKeyword(node, "fill-type", f.type, logger);
    f.color = readColor(node, "fill-color", f.color, logger);
    if (ZRNode* p = node->getNode("image-pattern")) {
        f.pattern.center = readVec(p, "center", f.pattern.center, logger);
        f.pattern.size = readVec(p, "size", f.pattern.size, logger);
        f.pattern.angle = p->getValueFloat("angle", f.pattern.angle, logger);
    }
    if (ZRNode* g = node->getNode("linear-gradient")) {
        ZRShape::LinearGradientSpec& l = f.linearGradient;
        l.start = readVec(g, "start", l.start, logger);
        l.end = readVec(g, "end", l.end, logger);
        l.innerColor = readColor(g, "innerColor", l.innerColor, logger);
        l.outerColor = readColor(g, "outerColor", l.outerColor, logger);
    }
    if (ZRNode* g = node->getNode("box-gradient")) {
        ZRShape::BoxGradientSpec& b = f.boxGradient;
        b.topLeft = readVec(g, "topLeft", b.topLeft, logger);
        b.size = readVec(g, "size", b.size, logger);
        b.fade = g->getValueFloat("fade", b.fade, logger);
        b.radius = g->getValueFloat("radius", b.radius, logger);
        b.innerColor = readColor(g, "innerColor", b.innerColor, logger);
        b.outerColor = readColor(g, "outerColor", b.outerColor, logger);
    }
    if (ZRNode* g = node->getNode("radial-gradient")) {
        ZRShape::RadialGradientSpec& r = f.radialGradient;
        r.center = readVec(g, "center", r.center, logger);
        r.innerRadius = g->getValueFloat("innerRadius", r.innerRadius, logger);
        r.outerRadius = g->getValueFloat("outerRadius", r.outerRadius, logger);
        r.innerColor = readColor(g, "innerColor", r.innerColor, logger);
        r.outerColor = readColor(g, "outerColor", r.outerColor, logger);
    }
}

void readStroke(ZRNode* node, ZRShape::Stroke& s, Logger& logger) {
    s.type = readKeyword(node, "stroke-type", s.type, logger);
    s.width = node->getValueFloat("stroke-width", s.width, logger);
    s.color = readColor(node, "stroke-color", s.color, logger);
    if (ZRNode* d = node->getNode("dashes")) {
        s.dashes.dashLength = d->getValueFloat("length", s.dashes.dashLength, logger);
        s.dashes.dashRatio = d->getValueFloat("ratio", s.dashes.dashRatio, logger);
        s.dashes.dashOffset = d->getValueFloat("offset", s.dashes.dashOffset, logger);
    }
}

// Points around the centre at angle i x step - pi/2, starting at the top.
void addRadialPoints(DrawList& list, const qk::RectT<int>& r, int count, float innerFactor) {
    const float cx = r.x + r.w / 2.0f, cy = r.y + r.h / 2.0f;
    // The count must not be 0; addPath passes at least 2. Five points are 72 degrees apart; a
    // five-cornered star passes 10, giving 36.
    const double step = 2 * std::numbers::pi / count;
    for (int i = 0; i < count; ++i) {
        const double a = i * step - std::numbers::pi / 2;
        // Odd points take the inner factor, which forms a star's notches; a polygon passes 1,
        // leaving its points all on the outer ellipse.
        const float factor = (i & 1) ? innerFactor : 1.0f;
        // Width and height scale separately, so the figure stretches with the rectangle. In a 200
        // x 100 one a star with ratio 0.5 has outer radii 100 and 50 and inner radii 50 and 25.
        const float x = cx + factor * r.w / 2.0f * float(std::cos(a)), y = cy + factor * r.h / 2.0f * float(std::sin(a));
        if (i == 0) list.moveTo(x, y);
        else list.lineTo(x, y);
    }
    list.closePath();
}

} // namespace

void ZRShape::addPath(DrawList& list, const qk::RectT<int>& r) const {
    const int corners = std::max(shapeSpec.cornerCount, 2);
    switch (shapeSpec.type) {
        case ShapeType::Rect: {
            // The radius is in design units: 8 at a uiScale of 1.5 rounds by 12 pixels. Zero or
            // less takes the plain rectangle.
            const float radius = shapeSpec.cornerRadius * uiScale;
            if (radius > 0) list.roundedRect(r, radius);
            else list.rect(r);
            return;
        }
        case ShapeType::Ellipse: list.ellipse(r); return;
        case ShapeType::Polygon: addRadialPoints(list, r, corners, 1.0f); return;
        case ShapeType::Star: addRadialPoints(list, r, 2 * corners, shapeSpec.ratio); return;
    }
}

// Relies on the numeric values of PaintOrder: the fill lies under the children in orders 0 to 2,
// the stroke in 0, 1 and 3. With children, FillChildrenStroke (2) thus gives kFill here and
// kStroke in partsAfterChildren. Without children there is nothing to go between the parts, so
// both are returned here unless their type is None. Renumbering the enum would break this method
// and its two neighbours.
uint8_t ZRShape::partsBeforeChildren() const {
    const int order = int(shapeSpec.paintOrder);
    uint8_t parts = 0;
    const bool children = getChildCount() > 0;
    if (fillSpec.type != FillType::None && (!children || order <= 2)) parts |= kFill;
    if (strokeSpec.type != StrokeType::None && (!children || order <= 1 || order == 3)) parts |= kStroke;
    return parts;
}

uint8_t ZRShape::partsAfterChildren() const {
    const int order = int(shapeSpec.paintOrder);
    uint8_t parts = 0;
    if (fillSpec.type != FillType::None && order >= 3) parts |= kFill;
    if (strokeSpec.type != StrokeType::None && (order == 2 || order >= 4)) parts |= kStroke;
    return parts;
}

// Before the children, the even orders are the ones that name the fill ahead of the stroke. After
// them both parts occur only in orders 4 (fill first) and 5 (stroke first); in 2 and 3 a single
// part is left, so the answer does not matter.
bool ZRShape::fillFirst(bool afterChildren) const {
    const int order = int(shapeSpec.paintOrder);
    return afterChildren ? (order == 3 || order == 4) : (order % 2 == 0);
}

void ZRShape::paintFill(DrawList& list) const {
    // A star's outline turns inward between its tips, so it needs the concave fill; the other
    // outlines are convex.
    const FillFlags flags = ::vg::FillFlags::AntiAliased | (shapeSpec.type == ShapeType::Star ? ::vg::FillFlags::Concave : 0);
    const Fill& f = fillSpec;
    switch (f.type) {
        case FillType::Color: list.fillPath(f.color, flags); return;
        case FillType::LinearGradient: {
            const LinearGradientSpec& l = f.linearGradient;
            list.fillPath(list.createLinearGradient(l.start.x, l.start.y, l.end.x, l.end.y, l.innerColor, l.outerColor),
                          flags);
            return;
        }
        case FillType::BoxGradient: {
            const BoxGradientSpec& b = f.boxGradient;
            list.fillPath(list.createBoxGradient(b.topLeft.x, b.topLeft.y, b.size.x, b.size.y, b.radius, b.fade,
                                                 b.innerColor, b.outerColor),
                          flags);
            return;
        }
        case FillType::RadialGradient: {
            const RadialGradientSpec& r = f.radialGradient;
            list.fillPath(list.createRadialGradient(r.center.x, r.center.y, r.innerRadius, r.outerRadius, r.innerColor,
                                                    r.outerColor),
                          flags);
            return;
        }
        case FillType::Pattern: {
            const ImageRep* rep = f.image.getImageRep();
            // Without an image, or with a texture of 0xFFFF, a pattern fill draws nothing; it does
            // not fall back to the fill colour.
            if (rep == nullptr || rep->texture == 0xFFFF) return;
            const PatternSpec& p = f.pattern;
            list.fillPath(list.createImagePattern(p.center.x, p.center.y, p.size.x, p.size.y, p.angle, rep->texture),
                          qk::Color(255, 255, 255, 255), flags);
            return;
        }
        case FillType::None: return;
    }
}

// The emptiness test must come first, as the image's representation is dereferenced without a
// further check.
qk::ImmutableString ZRShape::imagePath(const Image& image) {
    return image.empty() ? qk::ImmutableString() : image.getImageRep()->name;
}

// Turns the widget's scale into a DPI, with 96 as scale 1: a uiScale of 1.5 asks for the image at
// 144.
Image ZRShape::imageAtOwnDpi(const qk::ImmutableString& path) const {
    return ZRSystem::getImageManager().getOrLoadImage(path.view(), (unsigned short)std::lround(uiScale * 96.0f));
}

void ZRShape::setShape(const Shape& s) {
    shapeSpec = s;
    invalidate();
}

void ZRShape::setFill(const Fill& f) {
    // Assigning the record would overwrite the image too, so the current one is saved and put
    // back. The image inside f is therefore ignored; setFillImage is the way to change it.
    const Image image = fillSpec.image;
    fillSpec = f;
    fillSpec.image = image;
    invalidate();
}

void ZRShape::setStroke(const Stroke& s) {
    const Image image = strokeSpec.image;
    strokeSpec = s;
    strokeSpec.image = image;
    invalidate();
}

void ZRShape::setFillImage(const Image& image) {
    fillSpec.image = image;
    invalidate();
}

void ZRShape::setStrokeImage(const Image& image) {
    strokeSpec.image = image;
    invalidate();
}

void ZRShape::setFillImagePath(const qk::ImmutableString& path) { setFillImage(imageAtOwnDpi(path)); }

void ZRShape::setStrokeImagePath(const qk::ImmutableString& path) { setStrokeImage(imageAtOwnDpi(path)); }

void ZRShape::paintStroke(DrawList& list) const {
    // Design units to pixels: a width of 2 at a uiScale of 1.5 strokes 3 pixels wide.
    const float width = strokeSpec.width * uiScale;
    const ImageRep* rep = strokeSpec.image.getImageRep();
    const qk::Vec2T<int> size = strokeSpec.image.size();
    // The image replaces the stroke colour only when it has a usable texture and a nonzero size;
    // otherwise the stroke below is drawn in its colour. A stroke of type None is filtered out
    // earlier, so an image does not make it appear.
    if (rep != nullptr && rep->texture != 0xFFFF && size.x > 0 && size.y > 0) {
        // An image stroke is solid whatever the stroke type.
        list.strokePath(list.createImagePattern(0, 0, float(size.x), float(size.y), 0, rep->texture),
                        qk::Color(255, 255, 255, 255), width, ::vg::StrokeFlags::AntiAliased);
        return;
    }
    if (strokeSpec.type == StrokeType::Dashed)
        list.strokePathDashed(strokeSpec.color, width, ::vg::StrokeFlags::AntiAliased, strokeSpec.dashes);
    else
        list.strokePath(strokeSpec.color, width, ::vg::StrokeFlags::AntiAliased);
}

void ZRShape::paintParts(DrawList& list, uint8_t parts, bool fillBeforeStroke) const {
    // One path serves both fill and stroke. Whichever comes second covers the first where they
    // overlap, and a stroke straddles the outline, so a later opaque fill hides its inner half.
    list.beginPath();
    addPath(list, getPaddingRect());
    if (fillBeforeStroke && (parts & kFill)) paintFill(list);
    if (parts & kStroke) paintStroke(list);
    if (!fillBeforeStroke && (parts & kFill)) paintFill(list);
}

void ZRShape::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    // Set ahead of the early return, so the text colour reaches props even with no list or nothing
    // to paint. A fully transparent colour leaves the inherited one in place.
    if (shapeSpec.textColor.a() != 0) props.textColor = shapeSpec.textColor.value;
    const uint8_t parts = partsBeforeChildren();
    if (list == nullptr || parts == 0) return;
    const bool blend = shapeSpec.blendMode != BlendMode::None;
    // The saved state confines the blend mode to this pass; without popState it would carry over
    // to whatever the list draws next. The default mode, Alpha, takes this branch as well.
    if (blend) {
        list->pushState();
        list->globalBlendMode(shapeSpec.blendMode);
    }
    paintParts(*list, parts, fillFirst(false));
    if (blend) list->popState();
}

void ZRShape::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                              ZRWidget* firstChild) {
    if (list != nullptr && shapeSpec.clipPath) {
        // Between beginClip and endClip the filled outline defines the clip region instead of
        // showing as a picture. The fill needs the same concave flag as paintFill, or a star would
        // clip to the wrong area.
        list->beginClip(ClipRule(0));
        list->beginPath();
        addPath(*list, getPaddingRect());
        list->fillPath(qk::Color(0xFFFFFFFFu), shapeSpec.type == ShapeType::Star ? ::vg::FillFlags::Concave : 0);
        list->endClip();
        ZRWidget::onPaintChildren(list, props, clip, firstChild);
        // The clip has to end before the parts on top are painted, or the outer half of their
        // stroke would be cut off.
        list->resetClip();
    } else {
        ZRWidget::onPaintChildren(list, props, clip, firstChild);
    }
    const uint8_t after = partsAfterChildren();
    if (list != nullptr && after != 0) paintParts(*list, after, fillFirst(true));
}

PreferredSize ZRShape::onCalculatePreferredContentSize(SizeConstraints constraints) {
    // Held widgets decide the size through the base class. An empty shape has no content to
    // measure, so it asks for a fixed square, with minimum, preferred and maximum all equal.
    if (getChildCount() > 0) return ZRWidget::onCalculatePreferredContentSize(constraints);
    const int side = dimConv().scaleInt(kDefaultSizeDesignUnits);
    PreferredSize size;
    size.minWidth = size.prefWidth = size.maxWidth = side;
    size.minHeight = size.prefHeight = size.maxHeight = side;
    return size;
}

// The records are read in place, so keys missing from the node keep their current values. A null
// node skips them, but the base class still gets its call.
void ZRShape::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        if (ZRNode* s = node->getNode("shape")) readShape(s, shapeSpec, logger);
        if (ZRNode* f = node->getNode("fill")) {
            readFill(f, fillSpec, logger);
            // An empty path keeps the present image; it does not clear it.
            const qk::ImmutableString path = f->getValueString("fill-image", {}, logger);
            if (!path.empty()) setFillImagePath(path);
        }
        if (ZRNode* s = node->getNode("stroke")) {
            readStroke(s, strokeSpec, logger);
            const qk::ImmutableString path = s->getValueString("stroke-image", {}, logger);
            if (!path.empty()) setStrokeImagePath(path);
        }
    }
    ZRWidget::onInflate(info);
}

} // namespace zr
