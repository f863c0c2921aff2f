/*
 * Lays out the edited widget in unzoomed units while a render transform draws it scaled. Sizes are
 * divided by the zoom on the way in, when the child gets the padding rectangle, and multiplied on
 * the way out, when the container reports its preferred size. The zoom has no field of its own:
 * the transform's scale holds it.
 */
#include "resource_editor/build_container.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/widget/paint_props.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Texture flags of nearest-neighbour sampling, and of the default.
constexpr TextureFlags kNearestSampling = 5;
constexpr TextureFlags kDefaultSampling = 0;
// The layout's value for "no limit", which zooming leaves alone.
constexpr int kNoLimit = 10000;
// The priority of the preview sheet among the subtree's providers.
constexpr css::StyleProviderPriority kPreviewPriority = 800;

int divided(int v, double zoom) {
    return roundPx(double(v) / zoom);
}

int zoomed(int v, double zoom) {
    // The test is for the exact value, so it must come before scaling; at zoom 2 an unlimited
    // 10000 would otherwise turn into a real limit of 20000.
    return v == kNoLimit ? v : roundPx(double(v) * zoom);
}

PreferredSize childSize(ZRWidget* child) {
    return child->getPreferredSize(SizeConstraints{SizeConstraints::kNone, SizeConstraints::kNone});
}

} // namespace

BuildContainer::BuildContainer() {
    setIgnoreInput(true);
    setIsFocusable(false);
    setGravity(Gravity::All);
}

void BuildContainer::setZoom(double zoom) {
    // The lower bound also keeps the zoom above zero, which divided() needs.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    const RenderTransform* current = getRenderTransform();
    RenderTransform transform = current != nullptr ? *current : RenderTransform();
    transform.setScale(float(zoom));
    // Scaling about the top left corner keeps the content's origin in place at any zoom.
    transform.setRelativeCenterPoint({0.0f, 0.0f});
    setRenderTransform(transform);
    invalidateLayout(3, true);
}

double BuildContainer::getZoom() const {
    const RenderTransform* transform = getRenderTransform();
    // The scale is stored as a float, so a zoom such as 0.1 comes back slightly changed. Before
    // the first setZoom it is 1.
    return transform != nullptr ? double(transform->getScale()) : 1.0;
}

qk::RectT<int> BuildContainer::getScaledPaddingRect() const {
    const qk::RectT<int> r = getPaddingRect();
    const double zoom = getZoom();
    // Edges are rounded rather than the width, so adjoining rectangles still meet. At zoom 3, x 1
    // and width 4 give edges 0.33 and 1.67, rounded to 0 and 2: width 2, where 4/3 alone would
    // give 1.
    const int x = divided(r.x, zoom), y = divided(r.y, zoom);
    return {x, y, divided(r.x + r.w, zoom) - x, divided(r.y + r.h, zoom) - y};
}

bool BuildContainer::setPreviewCSSPath(std::string_view path) {
    clearPreviewCSS();
    if (path.empty()) return true;
    if (!loadCSS(path, kPreviewPriority)) return false;
    previewCSSPath = qk::ImmutableString(path);
    return true;
}

void BuildContainer::clearPreviewCSS() {
    styleRoot().clearCSS(*this);
    previewCSSPath = qk::ImmutableString();
}

void BuildContainer::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                     ZRWidget* firstChild) {
    // The clip rectangle does not hold under the zoom: every child paints.
    PaintProps all = props;
    all.paintChildrenUnclipped = 1;
    list->globalTextureFlags(kNearestSampling);
    ZRWidget::onPaintChildren(list, all, clip, firstChild);
    // The flags apply to the whole list, so they go back to the default, not to an earlier value,
    // before anything else is drawn.
    list->globalTextureFlags(kDefaultSampling);
}

void BuildContainer::onResized(qk::Vec2T<int> oldSize) {
    ZRCSSRootWidget::onResized(oldSize);
    ZRWidget* child = getFirstChild();
    if (child == nullptr) return;
    if (adaptToContainer) {
        child->setRect(getScaledPaddingRect());
        return;
    }
    const PreferredSize size = childSize(child);
    child->setRect(0, 0, size.prefWidth, size.prefHeight);
}

void BuildContainer::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    (void)info;
    if (child->getVisibility() != Visibility::Gone) child->setRect(getScaledPaddingRect());
}

PreferredSize BuildContainer::onCalculatePreferredContentSize(SizeConstraints constraints) {
    (void)constraints;
    ZRWidget* child = getFirstChild();
    if (child == nullptr) return PreferredSize{0, 0, 0, 0, 0, 0};
    PreferredSize size = childSize(child);
    const double zoom = getZoom();
    if (zoom != 1.0) {
        for (int* v : {&size.minWidth, &size.prefWidth, &size.maxWidth, &size.minHeight, &size.prefHeight,
                       &size.maxHeight})
            *v = zoomed(*v, zoom);
    }
    // Runs from minimum to maximum, as each step relies on the one before. At zoom 2 a preferred
    // 6000 becomes 12000 while an unlimited maximum stays 10000, and is raised to 12000 here.
    size.prefWidth = std::max(size.prefWidth, size.minWidth);
    size.maxWidth = std::max(size.maxWidth, size.prefWidth);
    size.prefHeight = std::max(size.prefHeight, size.minHeight);
    size.maxHeight = std::max(size.maxHeight, size.prefHeight);
    return size;
}

} // namespace zr
