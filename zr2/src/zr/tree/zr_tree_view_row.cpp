#include "zr/tree/zr_tree_view_row.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/tree/tree_lines.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {
constexpr Gravity kLeftTopRight = Gravity(1 | 2 | 4);
const ZRID kExpandedClass = makeZRID("expanded");
const ZRID kExpanderClass = makeZRID("expand-btn");
} // namespace

ZRVirtualTreeRow::ZRVirtualTreeRow(ZRTreeView& view) : view(view) {
    inner.setListBox(&view);
    setGravity(kLeftTopRight);
    expander.addCSSClass(kExpanderClass);
    expander.setIsFocusable(false);
    addChildRelative(&inner, WidgetZRel::Before, nullptr);
    inner.addChildRelative(&expander, WidgetZRel::Before, nullptr);
    inner.setExcludeFromColumnLayout(&expander, true);
}

ZRVirtualTreeRow::~ZRVirtualTreeRow() {
    deleteChildContainer();
    inner.removeChild(&expander);
    removeChild(&inner);
}

void ZRVirtualTreeRow::setLevel(unsigned level) {
    level = std::min(level, 1023u);
    if (inner.level == level) return;
    inner.level = uint16_t(level);
    layoutValid = false;
    invalidateLayout(3);
}

void ZRVirtualTreeRow::setExpandedFlag(bool on) {
    if (on == expanded) return;
    expanded = on;
    if (on) inner.addCSSClass(kExpandedClass);
    else inner.removeCSSClass(kExpandedClass);
    if (expander.getValue() != int(on)) expander.setValue(on ? 1 : 0);
}

void ZRVirtualTreeRow::setExpanded(bool on) {
    if (!view.getIsTree() || on == expanded) return;
    view.setIndexExpanded(getItemIndex(), on);
}

void ZRVirtualTreeRow::setSticky(int y) {
    if (sticky && stickyOffset == y) return;
    sticky = true;
    stickyOffset = y;
    layoutValid = false;
    validateLayout();
    invalidate();
}

void ZRVirtualTreeRow::setInnerRowOutsideCache(bool on) {
    if (outsideCache == on) return;
    outsideCache = on;
    layoutValid = false;
    invalidateLayout(3);
    // The row's height counts in every container above it.
    for (ZRWidget* w = getParent(); w != nullptr; w = w->getParent()) {
        w->onInvalidateLayout(2);
        if (w == &view.getRootContainer()) break;
    }
}

void ZRVirtualTreeRow::setNotSticky() {
    if (!sticky) return;
    sticky = false;
    stickyOffset = 0;
    layoutValid = false;
    validateLayout();
    invalidate();
}

ZRTreeViewContainer& ZRVirtualTreeRow::allocChildContainer() {
    if (childContainer == nullptr) {
        childContainer = new ZRTreeViewContainer(view, false);
        // Behind the header: a sticky header paints over the rows scrolling
        // under it and takes the clicks there.
        addChildRelative(childContainer, WidgetZRel::Before, &inner);
    }
    // A container hidden by a collapse shows again once children are placed in it.
    if (childContainer->getVisibility() == Visibility::Gone) childContainer->setVisibility(Visibility::Visible);
    childContainer->level = int(inner.level) + 1;
    return *childContainer;
}

void ZRVirtualTreeRow::deleteChildContainer() {
    if (childContainer == nullptr) return;
    view.getTreeBuilder().freeSubtreeMutations(childContainer->mutationHandle);
    while (ZRWidget* c = childContainer->getLastChild()) childContainer->removeChild(c);
    removeChild(childContainer);
    delete childContainer;
    childContainer = nullptr;
}

void ZRVirtualTreeRow::refreshExpanderVisibility() {
    const ItemIndex& index = getItemIndex();
    Visibility v = Visibility::Invisible;
    if (view.getExpanderIndent() == ExpanderIndent::None) v = Visibility::Gone;
    else if (view.getIsTree() && index.isValid() &&
             (index.source->getHasChildren(index) ||
              (view.getShowExpanderWhenUnknown() && (index.source->getFlags(index) & ItemFlags::ChildrenUnknown) != 0)))
        v = Visibility::Visible;
    expander.setVisibility(v);
}

ZRTreeViewContainer* ZRVirtualTreeRow::parentContainer() const { return typedCast<ZRTreeViewContainer>(getParent()); }

ZRVirtualTreeRow* ZRVirtualTreeRow::parentRow() const {
    const ZRTreeViewContainer* c = parentContainer();
    return c != nullptr ? c->ownerRow() : nullptr;
}

ZRVirtualTreeRow* ZRTreeViewContainer::ownerRow() const {
    return root ? nullptr : typedCast<ZRVirtualTreeRow>(getParent());
}

int ZRVirtualTreeRow::getLeftLevelPadding() const {
    return view.getIsTree() ? int(inner.level) * view.getLevelIndentPx() : 0;
}

int ZRVirtualTreeRow::getFullLeftPadding() {
    return getFullLeftPadding(expander.getPreferredSize(SizeConstraints{}).prefWidth);
}

int ZRVirtualTreeRow::getFullLeftPadding(int x) const { return view.getIsTree() ? x + getLeftLevelPadding() : 0; }

int ZRVirtualTreeRow::leafAwarePadStart() {
    if (!view.getIsTree()) return 0;
    const int levelPad = getLeftLevelPadding();
    const ExpanderIndent mode = view.getExpanderIndent();
    if (mode == ExpanderIndent::None) return levelPad;
    if (mode == ExpanderIndent::Branch && expander.getVisibility() != Visibility::Visible) return levelPad;
    return expander.getPreferredSize(SizeConstraints{}).prefWidth + levelPad;
}

namespace {
SizeConstraints rowConstraints(ZRTreeView& view) {
    const qk::RectT<int> r = view.getRootContainer().getRect();
    SizeConstraints c;
    c.width = uint16_t(std::clamp(r.w, 0, 30000));
    c.height = uint16_t(std::clamp(r.h, 0, 30000));
    return c;
}
int prefHeightOf(ZRWidget* w, SizeConstraints c) { return w != nullptr ? w->getPreferredSize(c).prefHeight : 0; }
} // namespace

int ZRVirtualTreeRow::pinnedHeaderPrefHeightWithGap() {
    return std::max(1, inner.getPreferredSize(rowConstraints(view)).prefHeight + view.getCalculatedRowSpacing());
}

int ZRVirtualTreeRow::headerTopInRow() {
    int above = 0, below = 0;
    view.ghostHeightsSplitFor(this, above, below);
    return above + prefHeightOf(companionAbove, rowConstraints(view));
}

int ZRVirtualTreeRow::innerPrefHeightWithGap() {
    const SizeConstraints c = rowConstraints(view);
    const int full = pinnedHeaderPrefHeightWithGap() + prefHeightOf(companionAbove, c) + prefHeightOf(companionBelow, c);
    const int clip = view.rowAnimClipSlot(this, full);
    return (clip >= 0 ? clip : full) + view.ghostHeightsFor(this);
}

ZRWidget* ZRVirtualTreeRow::getCompanion(uint32_t which) const {
    return which == ItemSource::Above ? companionAbove : which == ItemSource::Below ? companionBelow : nullptr;
}

ZRWidget* ZRVirtualTreeRow::setCompanion(uint32_t which, ZRWidget* widget) {
    ZRWidget*& slot = which == ItemSource::Above ? companionAbove : companionBelow;
    ZRWidget* old = slot;
    if (old == widget) return old;
    if (old != nullptr && old->getParent() == this) removeChild(old);
    slot = widget;
    // In front of the header in z-order, so the header paints over it.
    if (widget != nullptr) addChildRelative(widget, WidgetZRel::Before, &inner);
    layoutValid = false;
    invalidateLayout(3);
    return old;
}

bool ZRVirtualTreeRow::isCompanionTarget(const ZRWidget* widget) const {
    for (const ZRWidget* w = widget; w != nullptr && w != this; w = w->getParent())
        if (w == companionAbove || w == companionBelow) return true;
    return false;
}

void ZRVirtualTreeRow::resetForPool() {
    tracked.reset();
    preOrderRow = -1;
    bandClip = -1;
    clipHeight = -1;
    ZRTreeView::clearRowAnimEffect(this);
    setOutsideCache(false);
    deleteChildContainer();
    setNotSticky();
    setExpandedFlag(false);
    inner.setItemIndex(ItemIndex::kInvalidIndex);
    inner.appliedFlags = 0;
    inner.setState(WidgetState(uint32_t(WidgetState::Focused) | uint32_t(WidgetState::Selected) |
                               uint32_t(WidgetState::Hovered)),
                   false);
    // The cells stay: the next item's update is offered them for reuse.
}

void ZRVirtualTreeRow::validateLayout() {
    if (layoutValid) return;
    const int w = rect.w;
    const int x = getLeftLevelPadding();
    SizeConstraints c;
    c.width = uint16_t(std::clamp(w, 0, 30000));
    c.height = uint16_t(std::clamp(rect.h, 0, 30000));
    const int hI = inner.getPreferredSize(c).prefHeight;
    const int hA = prefHeightOf(companionAbove, c);
    const int hB = prefHeightOf(companionBelow, c);
    const PreferredSize b = expander.getPreferredSize(SizeConstraints{});
    const int pad = leafAwarePadStart();
    if (pad != inner.getIndent()) {
        inner.setIndent(uint16_t(std::clamp(pad, 0, 65535)));
        inner.invalidateLayout(2);
    }
    // A sticky row shows only its header, at its offset: its companions go
    // far above the view, where they never paint.
    const int hidden = -200 - (view.getCacheExtentMaxPx() + hA + hI + hB);
    // Ghosts above the row push its own content down by their height.
    int ghostsAbove = 0, ghostsBelow = 0;
    view.ghostHeightsSplitFor(this, ghostsAbove, ghostsBelow);
    view.layoutGhostsFor(this, 0, ghostsAbove + hA + hI + hB, w);
    // A growing row under slide-fade shows its content coming down into place.
    const int gap = view.getCalculatedRowSpacing();
    int top = ghostsAbove;
    if (clipHeight >= 0 && view.rowAnimEffectFor(this) == RowAnimEffect::SlideFade)
        top -= hA + hI + hB + gap - clipHeight + gap;
    const int headerY = outsideCache ? hidden : sticky ? stickyOffset : top + hA;
    if (companionAbove != nullptr) companionAbove->setRect(0, sticky || outsideCache ? hidden : top, w, hA);
    if (companionBelow != nullptr) companionBelow->setRect(0, sticky || outsideCache ? hidden : top + hA + hI, w, hB);
    inner.setRect(0, headerY, w, hI);
    inner.validateLayout(&view);
    expander.setRect(x, (hI - b.prefHeight) / 2, b.prefWidth, b.prefHeight);
    layoutValid = true;
}

void ZRVirtualTreeRow::onProcess(const ProcessProps&) { validateLayout(); }

void ZRVirtualTreeRow::onResized(qk::Vec2T<int>) { layoutValid = false; }

LayoutInvalidation ZRVirtualTreeRow::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) layoutValid = false;
    return level;
}

PreferredSize ZRVirtualTreeRow::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize out{0, 0, 10000, 0, 0, 0, 0};
    const PreferredSize p = inner.getPreferredSize(constraints);
    const int gap = view.getCalculatedRowSpacing();
    out.minWidth = p.minWidth;
    out.prefWidth = p.prefWidth;
    out.minHeight = p.minHeight + gap;
    out.prefHeight = p.prefHeight + gap;
    out.maxHeight = p.maxHeight + gap;
    for (ZRWidget* companion : {companionAbove, companionBelow}) {
        if (companion == nullptr) continue;
        const PreferredSize q = companion->getPreferredSize(constraints);
        out.minWidth = std::max(out.minWidth, q.minWidth);
        out.prefWidth = std::max(out.prefWidth, q.prefWidth);
        out.maxWidth = std::max(out.maxWidth, q.maxWidth);
        out.minHeight += q.minHeight;
        out.prefHeight += q.prefHeight;
        out.maxHeight += q.maxHeight;
    }
    return out;
}

bool ZRVirtualTreeRow::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && event.target == &expander) {
        setExpanded(expander.getValue() != 0);
        return true;
    }
    return ZRWidget::onEvent(event);
}

void ZRVirtualTreeRow::paintTreeLines(DrawList* list, const PaintProps& props) {
    const ItemIndex& index = getItemIndex();
    if (inner.level == 0 || !index.isValid()) return;
    ItemSource* source = index.source;
    const qk::DimensionConverter dim = dimConv();
    const qk::EdgeInset out = expander.getOuterInset();
    const int bW = expander.getPreferredSize(SizeConstraints{}).prefWidth;
    const qk::RectT<int>& header = inner.getRect();
    treelines::RowLines lines;
    lines.level = int(inner.level);
    lines.indent = view.getLevelIndentPx();
    lines.thickness = treelines::lineThickness(dim.srcDpi, dim.dstDpi);
    lines.expanderLeft = header.x + expander.getRect().x + out.left;
    lines.expanderHalf = (bW - (out.left + out.right)) / 2;
    lines.mid = header.y + header.h / 2;
    lines.top = header.y - (companionAbove != nullptr ? companionAbove->getRect().h : 0);
    lines.bottom = header.y + header.h + (companionBelow != nullptr ? companionBelow->getRect().h : 0) +
                   std::max(view.getCalculatedRowSpacing(), 0);
    lines.hasNextSibling = source->getIndexNext(index).isValid();
    // Ancestors of level 1 and deeper: the top-level ones draw no line.
    ItemIndex a = source->getIndexParent(index);
    for (unsigned l = inner.level; l > 1 && a.isValid(); --l, a = source->getIndexParent(a))
        lines.ancestorHasNext.push_back(source->getIndexNext(a).isValid());
    lines.towardChildren = childContainer != nullptr && (expanded || childContainer->animating);
    const qk::Color color = treelines::lineColor(qk::Color(props.textColor));
    for (const qk::RectT<int>& r : treelines::lineRects(lines)) list->fillQuad(r, color);
}

void ZRVirtualTreeRow::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (outsideCache) return;
    if (view.getIsTree() && view.getDrawTreeLines()) paintTreeLines(list, props);
}

ZRTreeViewContainer::ZRTreeViewContainer(ZRTreeView& view, bool root) : view(view), root(root) {}

void ZRTreeViewContainer::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                          ZRWidget* firstChild) {
    if (!animating) {
        ZRWidget::onPaintChildren(list, props, clip, firstChild);
        return;
    }
    // Only the vertical extent clips; rows may overhang at the sides. The
    // children paint translated, in the container's own space.
    const qk::RectT<int> band{-rect.w, 0, rect.w * 3, rect.h};
    list->pushState();
    list->intersectScissor(band);
    ZRWidget::onPaintChildren(list, props, clip.clip(band), firstChild);
    list->popState();
}

void ZRTreeViewContainer::setChildTranslation(int y) {
    if (y == childTranslation) return;
    childTranslation = y;
    invalidate();
}

} // namespace zr
