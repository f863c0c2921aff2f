/*
 * Builds, measures, places and paints one row of the tree: a header with its expander, optional
 * companion widgets above and below it, and a container for the child rows. Expanding goes through
 * the view's tree state first, and the row then copies the result into its flag, CSS class and
 * expander. Setters clear layoutValid, and validateLayout places the parts again from the same
 * heights that the preferred size adds up. Ghosts, a clip slot, a pinned header or a header
 * outside the cache change those sums, so measuring and placing must treat them alike.
 */
#include "zr/tree/zr_tree_view_row.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/list/list_column_rule.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/tree_container_rows.h"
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
    // validateLayout places the expander itself, so the column layout must not give it a cell.
    inner.setExcludeFromColumnLayout(&expander, true);
}

// The header and expander are members of the row, so they are unhooked from their parents before
// their own destructors run. The child container is on the heap and goes first.
ZRVirtualTreeRow::~ZRVirtualTreeRow() {
    deleteChildContainer();
    inner.removeChild(&expander);
    removeChild(&inner);
}

void ZRVirtualTreeRow::setLevel(unsigned level) {
    // Keeps the level within what the narrow field takes: 1500 becomes 1023.
    level = std::min(level, 1023u);
    if (inner.level == level) return;
    inner.level = uint16_t(level);
    layoutValid = false;
    invalidateLayout(3);
}

// Changes just the row's looks. The tree state is not touched, so callers must have brought it in
// line already.
void ZRVirtualTreeRow::setExpandedFlag(bool on) {
    if (on == expanded) return;
    expanded = on;
    if (on) inner.addCSSClass(kExpandedClass);
    else inner.removeCSSClass(kExpandedClass);
    syncExpander();
}

void ZRVirtualTreeRow::syncExpander() {
    if (expander.getValue() == int(expanded)) return;
    // The row set it: its Changed event is no click to act on.
    const bool was = syncingExpander;
    // The old value is put back afterwards rather than false, so a nested sync does not end the
    // outer one's protection early.
    syncingExpander = true;
    expander.setValue(expanded ? 1 : 0);
    syncingExpander = was;
}

void ZRVirtualTreeRow::setExpanded(bool on) { setExpandedInternal(on, true); }

// An item whose children are not known yet counts as expandable, since opening it may be what
// loads them.
bool ZRVirtualTreeRow::canExpand() const {
    const ItemIndex& index = getItemIndex();
    if (!index.isValid()) return false;
    return index.source->getHasChildren(index) ||
           (index.source->getFlags(index) & (ItemFlags::ChildrenUnknown | ItemFlags::MayHaveChildren)) != 0;
}

// The path for both expander clicks and code. The view's state changes first and the row follows;
// without animation, a running one is settled and new ones are switched off for the length of the
// call.
void ZRVirtualTreeRow::setExpandedInternal(bool expand, bool animate) {
    if (!view.getIsTree() || expand == expanded) return;
    // A copy, because the calls below can change which item the row shows.
    const ItemIndex index = getItemIndex();
    // Closing the item also cancels the wait for its late children, or they would animate in under
    // a closed row.
    if (!expand && view.getPendingExpandIndex() == index) view.clearPendingExpand();
    if (expand && !canExpand()) {
        // Nothing to show below: the row stays collapsed, its expander off.
        deleteChildContainer();
        if (view.getTreeState().isExpanded(index)) view.setIndexExpanded(index, false);
        syncExpander();
        return;
    }
    if (!animate) {
        if (TreeExpandAnim* anim = view.findExpandAnim(index)) view.settleExpandAnim(anim);
    }
    const bool animations = view.getEnableExpandAnim();
    // Switched off for this one change and restored right after it, whatever the setting was.
    if (!animate) view.setEnableExpandAnim(false);
    view.setIndexExpanded(index, expand);
    view.setEnableExpandAnim(animations);
    // The change made or found the item's node: the row takes it over.
    if (!isLinkedToStateNode()) linkStateNode(view.getTreeState().findNode(index));
    // setIndexExpanded syncs a row it finds; a row the view does not list
    // yet is synced here.
    setExpandedFlag(expand);
    // Needed when the flag was already right but the expander was not, since setExpandedFlag
    // returns early then.
    syncExpander();
    if (expand) {
        allocChildContainer();
        rememberLateChildren(animate);
    }
}

// Notes an item opened before its children are known, with a deadline of now plus the window.
// Nothing is noted when an animation already runs for the item or the window is zero.
void ZRVirtualTreeRow::rememberLateChildren(bool animate) {
    const ItemIndex& index = getItemIndex();
    if (!animate || !view.shouldAnimateExpansion() || view.findExpandAnim(index) != nullptr) return;
    if (!index.isValid() || (index.source->getFlags(index) & ItemFlags::ChildrenUnknown) == 0) return;
    const double window = view.getExpandAnimPendingWindow();
    // Children that arrive within the window still animate in.
    if (window > 0) view.setPendingExpand(index, ZRSystem::getTime() + window);
}

// Moves the header alone to the given offset; companions and children keep their places. The
// layout runs at once so that the header follows the scroll without waiting for the next pass.
void ZRVirtualTreeRow::setSticky(int y) {
    if (sticky && stickyOffset == y) return;
    sticky = true;
    stickyOffset = y;
    layoutValid = false;
    validateLayout();
    invalidate();
}

// A row outside the cache gives up the height of its header, gap, companions and ghosts, while its
// child container still counts. Turning this on or off therefore changes the height of the
// containers above.
void ZRVirtualTreeRow::setInnerRowOutsideCache(bool on) {
    if (outsideCache == on) return;
    outsideCache = on;
    layoutValid = false;
    invalidateLayout(3);
    // The row's height counts in every container above it.
    for (ZRWidget* w = getParent(); w != nullptr; w = w->getParent()) {
        w->onInvalidateLayout(2);
        // Nothing above the root container sums row heights, so the walk ends there.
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

// Creates the container on first use and returns the same one afterwards. The row owns it until
// deleteChildContainer.
ZRTreeViewContainer& ZRVirtualTreeRow::allocChildContainer() {
    if (childContainer == nullptr) {
        childContainer = new ZRTreeViewContainer(view, false);
        // Behind the header: a sticky header paints over the rows scrolling
        // under it and takes the clicks there.
        addChildRelative(childContainer, WidgetZRel::Before, &inner);
    }
    // A container hidden by a collapse shows again once children are placed in it.
    if (childContainer->getVisibility() == Visibility::Gone) childContainer->setVisibility(Visibility::Visible);
    // Set on each call, since the row may have received another level since the container was
    // made.
    childContainer->level = int(inner.level) + 1;
    return *childContainer;
}

void ZRVirtualTreeRow::deleteChildContainer() {
    if (childContainer == nullptr) return;
    // Done while the container still exists, because its mutation handle is read from it.
    view.getTreeBuilder().freeSubtreeMutations(childContainer->mutationHandle);
    // Rows still built in it (a removed row turned ghost keeps them) go
    // back to the view, or they would be lost with the container.
    childContainer->removeAllRowWidgets();
    while (ZRWidget* c = childContainer->getLastChild()) childContainer->removeChild(c);
    removeChild(childContainer);
    delete childContainer;
    childContainer = nullptr;
}

// A leaf's expander is Invisible rather than Gone, so it still has a width that indents the text
// like its siblings'. With ExpanderIndent::None it is Gone for all rows.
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

// Null for a top-level row, because the root container has no owner row.
ZRVirtualTreeRow* ZRVirtualTreeRow::parentRow() const {
    const ZRTreeViewContainer* c = parentContainer();
    return c != nullptr ? c->ownerRow() : nullptr;
}

ZRVirtualTreeRow* ZRTreeViewContainer::ownerRow() const {
    return root ? nullptr : typedCast<ZRVirtualTreeRow>(getParent());
}

// At level 3 with an indent of 16 this is 48; a flat list has no padding.
int ZRVirtualTreeRow::getLeftLevelPadding() const {
    return view.getIsTree() ? int(inner.level) * view.getLevelIndentPx() : 0;
}

int ZRVirtualTreeRow::getFullLeftPadding() {
    return getFullLeftPadding(expander.getPreferredSize(SizeConstraints{}).prefWidth);
}

int ZRVirtualTreeRow::getFullLeftPadding(int x) const { return view.getIsTree() ? x + getLeftLevelPadding() : 0; }

// The start of the text. At level 2 with an indent of 16 and an expander 20 wide, None gives 32.
// Branch gives 32 for a leaf and 52 for a row with a visible expander, and the remaining mode
// gives 52 for both.
int ZRVirtualTreeRow::leafAwarePadStart() {
    if (!view.getIsTree()) return 0;
    const int levelPad = getLeftLevelPadding();
    const ExpanderIndent mode = view.getExpanderIndent();
    if (mode == ExpanderIndent::None) return levelPad;
    if (mode == ExpanderIndent::Branch && expander.getVisibility() != Visibility::Visible) return levelPad;
    return expander.getPreferredSize(SizeConstraints{}).prefWidth + levelPad;
}

namespace {
using treewalk::rowConstraints;
// A missing companion counts as height 0, so the sums need no null checks.
int prefHeightOf(ZRWidget* w, SizeConstraints c) { return w != nullptr ? w->getPreferredSize(c).prefHeight : 0; }
} // namespace

// At least 1, even if a negative row spacing would use up the whole header.
int ZRVirtualTreeRow::pinnedHeaderPrefHeightWithGap() {
    return std::max(1, inner.getPreferredSize(rowConstraints(view)).prefHeight + view.getCalculatedRowSpacing());
}

int ZRVirtualTreeRow::headerTopInRow() {
    int above = 0, below = 0;
    view.ghostHeightsSplitFor(this, above, below);
    return above + prefHeightOf(companionAbove, rowConstraints(view));
}

// The row's own content before a clip slot shortens it, without ghosts and children.
int ZRVirtualTreeRow::uncappedPrefHeightWithGap() {
    const SizeConstraints c = rowConstraints(view);
    return inner.getPreferredSize(c).prefHeight + view.getCalculatedRowSpacing() + prefHeightOf(companionAbove, c) +
           prefHeightOf(companionBelow, c);
}

// Agrees with the y at which validateLayout puts the container. It is 0 outside the cache, where
// the header takes no room.
int ZRVirtualTreeRow::childContainerTop() {
    if (outsideCache || getVisibility() == Visibility::Gone) return 0;
    return uncappedPrefHeightWithGap() + view.ghostHeightsFor(this);
}

int ZRVirtualTreeRow::slotClippedHeight(int full) {
    // A negative clipHeight with no running row animation means there is no slot, and the lookup
    // is spared.
    if (clipHeight < 0 && view.getRowAnims().empty()) return full;
    const int slot = view.rowAnimClipSlot(this, full);
    return slot >= 0 ? slot : full;
}

int ZRVirtualTreeRow::innerPrefHeightWithGap() {
    // Ghosts are added after the clipping, so a shrinking slot does not shorten them.
    return slotClippedHeight(uncappedPrefHeightWithGap()) + view.ghostHeightsFor(this);
}

// Reads the heights that were last laid out, where innerPrefHeightWithGap asks for the preferred
// ones. In a clip slot the row's own rectangle is the answer.
int ZRVirtualTreeRow::innerHeightWithGap() const {
    if (clipHeight >= 0) return rect.h;
    auto outer = [](const ZRWidget* w) { return w != nullptr ? w->getOuterRect().h : 0; };
    return outer(&inner) + view.getCalculatedRowSpacing() + outer(companionAbove) + outer(companionBelow) +
           view.ghostHeightsFor(this);
}

ListviewTreeState::Position ZRVirtualTreeRow::getTreeStatePosition() const {
    ListviewTreeState& state = view.getTreeState();
    ListviewTreeState::Position p;
    p.index = getItemIndex();
    p.node = currentStateNode();
    // The parent node comes from the row's own node if it has one, then from the row above it in
    // the widget tree, and for a top-level row from the root item.
    if (!state.isNone(p.node)) p.parentNode = state.parentNode(p.node);
    else if (const ZRVirtualTreeRow* up = parentRow()) p.parentNode = up->currentStateNode();
    else p.parentNode = state.findNode(view.getRootIndex());
    return p;
}

ZRWidget* ZRVirtualTreeRow::getCompanion(uint32_t which) const {
    return which == ItemSource::Above ? companionAbove : which == ItemSource::Below ? companionBelow : nullptr;
}

// Returns the widget that was in the slot, detached but not deleted, so the caller decides what
// becomes of it. If the same widget is set again, it is returned while still in use.
ZRWidget* ZRVirtualTreeRow::setCompanion(uint32_t which, ZRWidget* widget) {
    ZRWidget*& slot = which == ItemSource::Above ? companionAbove : companionBelow;
    ZRWidget* old = slot;
    if (old == widget) return old;
    // The old companion may have moved to another parent meanwhile and must not be pulled out of
    // there.
    if (old != nullptr && old->getParent() == this) removeChild(old);
    slot = widget;
    // In front of the header in z-order, so the header paints over it.
    if (widget != nullptr) addChildRelative(widget, WidgetZRel::Before, &inner);
    layoutValid = false;
    invalidateLayout(3);
    return old;
}

// Climbs from the widget up to this row, so a button deep inside a companion counts as well.
bool ZRVirtualTreeRow::isCompanionTarget(const ZRWidget* widget) const {
    for (const ZRWidget* w = widget; w != nullptr && w != this; w = w->getParent())
        if (w == companionAbove || w == companionBelow) return true;
    return false;
}

// Clears what the row took from its item, so the next item does not inherit a clip, a pinned
// header, open children or a highlight.
void ZRVirtualTreeRow::resetForPool() {
    unlinkStateNode();
    tracked.reset();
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

namespace {
SizeConstraints clampedConstraints(int w, int h) {
    SizeConstraints c;
    // Clamped before the cast, which would wrap: a width of -1 would turn into 65535 instead of 0.
    c.width = uint16_t(std::clamp(w, 0, 30000));
    c.height = uint16_t(std::clamp(h, 0, 30000));
    return c;
}
} // namespace

void ZRVirtualTreeRow::syncPadStart() {
    const int pad = leafAwarePadStart();
    // Returning early matters because both measuring and layout call this; an unchanged indent
    // must not invalidate the layout they are working on.
    if (pad == inner.getIndent()) return;
    inner.setIndent(uint16_t(std::clamp(pad, 0, 65535)));
    inner.invalidateLayout(2);
}

void ZRVirtualTreeRow::validateLayout() {
    if (layoutValid) return;
    const int w = rect.w;
    const SizeConstraints c = clampedConstraints(rect.w, rect.h);
    const int x = getLeftLevelPadding();
    // Measured with the row's current width and height as constraints, so the result follows the
    // last size the row was given.
    const int hI = inner.getPreferredSize(c).prefHeight;
    const PreferredSize b = expander.getPreferredSize(SizeConstraints{});
    const int pL = inner.getPadding().left;
    const int hA = prefHeightOf(companionAbove, c);
    const int hB = prefHeightOf(companionBelow, c);
    const int full = hA + hI + hB;
    int ghostsAbove = 0, ghostsBelow = 0;
    view.ghostHeightsSplitFor(this, ghostsAbove, ghostsBelow);
    // Far above the view, so the header never paints inside the cache band.
    const int hidden = -200 - (view.getCacheExtentMaxPx() + full);
    const int slot = clipHeight;
    // Example with full 40, spacing 2 and a slot of 10: slide is 10 - 40 - 2 = -32. The content
    // then spans -32 to 8 and the gap fills 8 to 10, so its lower end shows first.
    int slide = 0;
    int headerY = outsideCache ? hidden : ghostsAbove + hA;
    if (sticky) {
        // Pinning wins over the hidden position, so a header outside the cache can still be shown
        // at the top.
        headerY = stickyOffset;
    } else if (slot >= 0 && !outsideCache) {
        // Sliding in: the content comes down from under the shrunken slot.
        if (view.rowAnimEffectFor(this) == RowAnimEffect::SlideFade)
            slide = slot - full - view.getCalculatedRowSpacing();
        headerY += slide;
    }
    // Companions keep their place while the header is pinned elsewhere.
    if (companionAbove != nullptr) companionAbove->setRect(0, outsideCache ? hidden : ghostsAbove + slide, w, hA);
    if (companionBelow != nullptr)
        companionBelow->setRect(0, outsideCache ? hidden : ghostsAbove + slide + hA + hI, w, hB);
    // Lower ghosts start below the content, or below the slot when that is shorter, and so move up
    // as the slot shrinks. Outside the cache both groups go to the hidden position.
    if (outsideCache) view.layoutGhostsFor(this, hidden, hidden, w);
    else view.layoutGhostsFor(this, 0, ghostsAbove + (slot >= 0 ? std::min(slot, full) : full), w);
    syncPadStart();
    inner.setRect(0, headerY, w, hI);
    inner.validateLayout(&view);
    // Relative to the header, whose child it is: past the level padding and the header's own left
    // padding, and centred. A header 24 high with an expander 16 high puts it at y 4.
    expander.setRect(x + pL, (hI - b.prefHeight) / 2, b.prefWidth, b.prefHeight);
    if (childContainer != nullptr && childContainer->getVisibility() != Visibility::Gone) {
        // With companions of 10 and 6, a header of 24, spacing 2 and no ghosts, the header sits at
        // 10, the lower companion at 34 and the children at 42.
        const int y = outsideCache ? 0 : full + ghostsAbove + ghostsBelow + view.getCalculatedRowSpacing();
        // While an animation makes the row shorter than y, the rest would be negative, so it stops
        // at 0.
        childContainer->setRect(0, y, w, std::max(0, rect.h - y));
    }
    layoutValid = true;
}

void ZRVirtualTreeRow::onProcess(const ProcessProps&) { validateLayout(); }

// Just marks the layout as stale; the next onProcess does the work.
void ZRVirtualTreeRow::onResized(qk::Vec2T<int>) { layoutValid = false; }

LayoutInvalidation ZRVirtualTreeRow::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) layoutValid = false;
    ZRWidget::onInvalidateLayout(level);
    // The containers above sum their rows: a row change reaches them.
    return level;
}

// Widths take the widest part and heights add up. A header of 24, a gap of 2, a companion of 10
// and children of 100 make 136; a slot of 50 replaces that sum, and ghosts of 30 then bring it to
// 80.
PreferredSize ZRVirtualTreeRow::onCalculatePreferredContentSize(SizeConstraints constraints) {
    syncPadStart();
    PreferredSize out{0, 0, 10000, 0, 0, 0, 0};
    auto addHeights = [&out](const PreferredSize& q) {
        out.minWidth = std::max(out.minWidth, q.minWidth);
        out.prefWidth = std::max(out.prefWidth, q.prefWidth);
        out.maxWidth = std::max(out.maxWidth, q.maxWidth);
        out.minHeight += q.minHeight;
        out.prefHeight += q.prefHeight;
        out.maxHeight += q.maxHeight;
    };
    if (!outsideCache) {
        PreferredSize p = inner.getPreferredSize(constraints);
        const int gap = view.getCalculatedRowSpacing();
        p.minHeight += gap;
        p.prefHeight += gap;
        p.maxHeight += gap;
        addHeights(p);
        for (ZRWidget* companion : {companionAbove, companionBelow})
            if (companion != nullptr) addHeights(companion->getPreferredSize(constraints));
    }
    if (childContainer != nullptr && childContainer->getVisibility() != Visibility::Gone)
        addHeights(childContainer->getPreferredSize(constraints));
    if (clipHeight >= 0 || !view.getRowAnims().empty()) {
        const int slot = view.rowAnimClipSlot(this, out.prefHeight);
        // A slot fixes all three heights, so the parent can neither stretch nor squeeze the row
        // during the animation. The widths stay.
        if (slot >= 0) out.minHeight = out.prefHeight = out.maxHeight = slot;
    }
    // Ghosts hang beside the header: where it is outside the cache, so are they.
    const int ghosts = outsideCache ? 0 : view.ghostHeightsFor(this);
    out.minHeight += ghosts;
    out.prefHeight += ghosts;
    out.maxHeight += ghosts;
    return out;
}

bool ZRVirtualTreeRow::onEvent(const WidgetEvent& event) {
    // Rows nested in the child container have expanders of their own, so the target is compared
    // with this row's. A change made by syncExpander is consumed without acting on it.
    if (event.type == EventType::Changed && event.target == &expander) {
        if (!syncingExpander) setExpandedInternal(expander.getValue() != 0, true);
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
    // Half of the visible expander, without its outer insets: a width of 20 with 2 on each side
    // gives 8.
    lines.expanderHalf = (bW - (out.left + out.right)) / 2;
    lines.mid = header.y + header.h / 2;
    lines.top = header.y - (companionAbove != nullptr ? companionAbove->getRect().h : 0);
    lines.bottom = header.y + header.h + (companionBelow != nullptr ? companionBelow->getRect().h : 0) +
                   std::max(view.getCalculatedRowSpacing(), 0);
    lines.hasNextSibling = source->getIndexNext(index).isValid();
    // Ancestors of level 1 and deeper: the top-level ones draw no line.
    ItemIndex a = source->getIndexParent(index);
    // Collected from the parent upward. At level 3 the loop adds two entries, for the parent at
    // level 2 and the grandparent at level 1.
    for (unsigned l = inner.level; l > 1 && a.isValid(); --l, a = source->getIndexParent(a))
        lines.ancestorHasNext.push_back(source->getIndexNext(a).isValid());
    // During a collapse the flag is already off while the children still show, so the animating
    // container keeps the line.
    lines.towardChildren = childContainer != nullptr && (expanded || childContainer->animating);
    const qk::Color color = treelines::lineColor(qk::Color(props.textColor));
    for (const qk::RectT<int>& r : treelines::lineRects(lines)) list->fillQuad(r, color);
}

void ZRVirtualTreeRow::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (outsideCache) return;
    if (view.getIsTree() && view.getDrawTreeLines()) paintTreeLines(list, props);
    paintSeparator(list);
}

void ZRVirtualTreeRow::paintSeparator(DrawList* list) {
    const int spacing = view.getCalculatedRowSpacing();
    if (!view.getPaintRowSpaces() || spacing < 1) return;
    const ZRBoxLayout::GapRule rule = resolveRowRule(view);
    if (rule.width <= 0 || rule.color.a() == 0) return;
    // The rule is never thicker than the gap, or it would cover the rows beside it. A gap of 6
    // with a rule of 2 leaves 2 free above and below.
    const int w = std::min(rule.width, spacing);
    const ZRWidget& last = companionBelow != nullptr ? *companionBelow : static_cast<const ZRWidget&>(inner);
    const int bottom = last.getRect().y + last.getRect().h;
    list->fillQuad(qk::RectT<int>{0, bottom + (spacing - w) / 2, rect.w, w}, rule.color);
}

void ZRVirtualTreeRow::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                       ZRWidget* firstChild) {
    // Without a slot or ghosts nothing reaches beyond the row's bounds because of them, so the
    // ordinary painting does.
    if (clipHeight < 0 && !hostsGhosts) {
        ZRWidget::onPaintChildren(list, props, clip, firstChild);
        return;
    }
    // The shrinking slot hides what lies below it; the sides stay open.
    const int s = roundPx(double(uiScale) * 96.0) & 0xFFFF;
    // Limits the height to the row but widens each side by twice 96 scaled pixels: at a scale of
    // 1.5 that is 288 to the left and 288 to the right.
    const qk::RectT<int> slot{clip.x - 2 * s, 0, clip.w + 4 * s, rect.h};
    list->pushState();
    list->intersectScissor(slot);
    ZRWidget::onPaintChildren(list, props, clip.clip(slot), firstChild);
    // Undoes the scissor, which would otherwise cut off whatever is painted after this row.
    list->popState();
}

} // namespace zr
