/*
 * Builds the widgets of list items and makes them expand, paint, hover and react to the mouse. A
 * subtree stacks its row above a content box that holds the subtrees of the child items, so tree
 * walks go down through content and up two parents. Expand requests from the button, a click or a
 * recursive call end in setExpanded, which updates the list's tree state, creates children if
 * needed and shows or hides content. Calls into the list may destroy the subtree that made them,
 * so the mouse handlers check a safe pointer before going on.
 */
#include "zr/list/zr_subtree_layout.h"

#include "zr/controls/zr_icon.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/paint_props.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Opacity 0 counts as hidden even when the visibility is Visible.
bool shows(const ZRWidget* w) { return w->getVisibility() == Visibility::Visible && w->getOpacity() > 0; }

} // namespace

// ---- First-column wrapper ------------------------------------------------------

ZRFirstColumnItemWrapper::ZRFirstColumnItemWrapper(ZRSubtreeLayout* subtree, int level, bool hasChildren)
    : ZRBoxLayout(LayoutAxis::X), subtree(subtree), level(level), hasChildren(hasChildren) {
    // Only tree lists get the button; in other lists expandButton stays null and has to be tested
    // before use. getListView() already works here because the subtree sets listView in its
    // initializer list, before it creates this wrapper.
    if (subtree->getListView()->isTree()) {
        expandButton = new ZRToggleButton();
        expandButton->addCSSClass(makeZRID("expand-btn"));
        expandButton->setIsFocusable(false);
        // Invisible instead of Gone keeps the button's space, so the cell of a childless item
        // lines up with those of its siblings.
        expandButton->setVisibility(hasChildren ? Visibility::Visible : Visibility::Invisible);
        addChildRelative(expandButton, WidgetZRel::Before, nullptr);
    }
    setFlag(wflag::kClampHitY, false);
    setMainAxisDistribution(LayoutDistribution::Preferred);
    setMainAxisAlign(MainAxisAlign::Start);
    setSpacing(0);
}

int ZRFirstColumnItemWrapper::indentPx() const { return subtree->getListView()->getLevelIndentPx(level); }

ZRListRow* ZRFirstColumnItemWrapper::getItemRow() const { return subtree->getRow(); }

void ZRFirstColumnItemWrapper::updateExpandButton(bool children) {
    hasChildren = children;
    if (expandButton == nullptr) return;
    expandButton->setVisibility(children ? Visibility::Visible : Visibility::Invisible);
    // An icon leading the item's cell shows open while the item is (an open folder).
    ZRWidget* cell = getLastChild();
    // While no cell has been added, the last child is the button itself and there is no icon to
    // update.
    if (cell == nullptr || cell == expandButton) return;
    if (auto* icon = typedCast<ZRIcon>(cell->getFirstChild()))
        icon->setState(WidgetState::Pressed, expandButton->getValue() != 0 && children);
}

void ZRFirstColumnItemWrapper::onExpanded(bool expanded, bool children) {
    // The value has to be set first, because updateExpandButton reads it back to choose the icon's
    // state.
    if (expandButton != nullptr) expandButton->setValue(expanded ? 1 : 0);
    updateExpandButton(children);
}

qk::RectT<int> ZRFirstColumnItemWrapper::getPaddingRect() const {
    qk::RectT<int> r = ZRBoxLayout::getPaddingRect();
    // Takes the indent off the left side. A padding rect at x 4 with width 200 and an indent of 32
    // becomes x 36 with width 168; an indent of 250 gives width 0, not a negative one.
    const int indent = indentPx();
    r.x += indent;
    r.w = std::max(r.w - indent, 0);
    return r;
}

PreferredSize ZRFirstColumnItemWrapper::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize s = ZRBoxLayout::onCalculatePreferredContentSize(constraints);
    const int indent = indentPx();
    // Adds back what getPaddingRect takes away. Without this a deeply nested item would be
    // measured too narrow and its cell squeezed by the indent.
    s.minWidth += indent;
    s.prefWidth += indent;
    s.maxWidth += indent;
    return s;
}

HitStatus ZRFirstColumnItemWrapper::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    const HitStatus base = ZRBoxLayout::getHitStatus(point, touch);
    if (base == HitStatus::None) return base;
    const ZRWidget* first = getFirstChild();
    const ZRWidget* last = getLastChild();
    if (first == nullptr) return base;
    // The indent lies left of the first child, so a point there misses the wrapper, as does one
    // past the right edge of the last child.
    if (point.x < first->getRect().x) return HitStatus::None;
    if (point.x >= last->getRect().x + last->getRect().w) return HitStatus::None;
    if (point.x < last->getRect().x) return base;
    // Over the last child only that child can be hit, not the wrapper around it.
    return HitStatus::HitChildrenOnly;
}

// ---- Subtree --------------------------------------------------------------------

ZRSubtreeLayout::ZRSubtreeLayout(ZRListView* view, int level, bool hasChildren)
    : ZRListBoxLayout(view, false), listView(view), level(uint16_t(level & 0x3FF)) {
    const int spacing = std::max(view->getCalculatedRowSpacing(), 0);
    setGravity(Gravity::LeftRight);
    setMainAxisAlign(MainAxisAlign::Start);
    setCrossAxisAlign(CrossAxisAlign::Start);
    setMainAxisDistribution(LayoutDistribution::Preferred);
    setPixelSpacing(spacing);
    setLayoutOverflow(LayoutOverflow::Clip);

    row = new ZRListRow();
    row->setGravity(Gravity::LeftRight);
    // The wrapper keeps a pointer back to this subtree and asks it for the list, the indent and
    // the row.
    wrapper = new ZRFirstColumnItemWrapper(this, level, hasChildren);
    wrapper->setGravity(Gravity::LeftRight);
    // Replaces the Preferred distribution that the wrapper's own constructor has just set.
    wrapper->setMainAxisDistribution(LayoutDistribution::Gravity);
    row->addChildRelative(wrapper, WidgetZRel::Before, nullptr);
    addChildRelative(row, WidgetZRel::Before, nullptr);

    content = new ZRListBoxLayout(view, false);
    content->setGravity(Gravity::LeftRight);
    content->setMainAxisAlign(MainAxisAlign::Start);
    content->setCrossAxisAlign(CrossAxisAlign::Start);
    content->setMainAxisDistribution(LayoutDistribution::Preferred);
    // Has to agree with expanded starting as false: setExpanded returns early when the flag does
    // not change, so it would not hide the content of a new item.
    content->setVisibility(Visibility::Gone);
    content->setPixelSpacing(spacing);
    content->setLayoutOverflow(LayoutOverflow::ClipEnd);
    addChildRelative(content, WidgetZRel::Before, nullptr);
}

bool ZRSubtreeLayout::mayHaveChildren() const {
    // The flag lets an item count as a parent even when the source reports no children for it. An
    // invalid index ends the test before its source is used.
    return index.isValid() && (index.source->getHasChildren(index) || (itemFlags & kItemMaybeChildrenMask) != 0);
}

PreferredSize ZRSubtreeLayout::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize s = ZRListBoxLayout::onCalculatePreferredSize(constraints);
    // All three heights take the maximum, which leaves the parent layout no range in which to
    // shrink or stretch the subtree.
    s.minHeight = s.prefHeight = s.maxHeight;
    return s;
}

HitStatus ZRSubtreeLayout::getHitStatus(qk::Vec2T<int> point, bool) const {
    if (getIgnoreInput() || hasState(WidgetState::Disabled) || isDying() || !shows(this)) return HitStatus::None;
    // Widens the hit area by the row spacing, so the gap between two rows belongs to one of them.
    // With a spacing of 5 the area runs from -2 up to, but not including, height + 3. Neighbouring
    // areas then meet without overlap, for odd spacings too.
    const int s = std::max(listView->calculateRowSpacing(), 0);
    const int lo = -(s / 2);
    const int hiW = rect.w + s - s / 2, hiH = rect.h + s - s / 2;
    return point.x >= lo && point.y >= lo && point.x < hiW && point.y < hiH ? HitStatus::Hit : HitStatus::None;
}

void ZRSubtreeLayout::applyContentVisibility(bool expand, bool animate) {
    // A missing animation manager is treated like a blocked one: the visibility then changes at
    // once.
    const bool blocked = AnimationManager::currentOrNull() == nullptr || AnimationManager::currentOrNull()->isBlocked();
    if (animate && !blocked) {
        const ContextOptions& options = ZRSystem::getOptions();
        const double seconds = std::clamp(options.listViewExpandAnimDuration, 0.0, 10.0);
        if (expand) animateChildExpand(content, true, options.listViewExpandAnimEasing, seconds);
        else animateChildContract(content, ContractEndAction::Gone, options.listViewExpandAnimEasing, seconds);
        return;
    }
    // Ends a running animation first, so that it cannot change the visibility again after it is
    // set here.
    abortChildAnimation(content);
    content->setVisibility(expand ? Visibility::Visible : Visibility::Gone);
}

void ZRSubtreeLayout::setExpanded(bool expand, bool animate) {
    if (expanded == expand) return;
    // Stored before the button is updated, so a Changed event from the button that finds its value
    // equal to this flag does nothing more in onEvent.
    expanded = expand;
    // The tree state records the expansion by index, apart from this widget. If it returns a node,
    // that node is pointed at this widget.
    const ListviewTreeState::Node n = listView->treeState.setExpanded(index, expand);
    if (!listView->treeState.isNone(n)) listView->treeState.data(n).widget = this;
    // The expanded flag and the tree state are kept even for an item without children; only the
    // content and the button are hidden.
    if (!mayHaveChildren()) {
        content->setVisibility(Visibility::Gone);
        wrapper->onExpanded(expand, false);
        return;
    }
    // Children are created when the state first changes, so items that were not opened cost no
    // child widgets.
    if (!childrenCreated) listView->addWidgetChildItems(index, this, level + 1);
    // Set before the animation starts, so that children sliding shut take no more input.
    content->setIgnoreInput(!expand);
    // Nothing to show: the content goes away without an animation, but the button stays because
    // the item may still have children.
    if (content->getFirstNonCollapsedWidget() == nullptr) {
        content->setVisibility(Visibility::Gone);
        wrapper->onExpanded(expand, true);
        return;
    }
    if (expand) content->setVisibility(Visibility::Visible);
    applyContentVisibility(expand, animate);
    wrapper->onExpanded(expand, true);
}

void ZRSubtreeLayout::expandRecursive(bool animate, int depth, bool collapseAtDepthZero) {
    if (!listView->isTree()) return;
    // The depth counts levels to open. With 2, this item and its children open and the
    // grandchildren arrive here with 0. A negative depth is passed on unchanged and so opens every
    // level.
    if (depth == 0) {
        // Applies only to the item the call started on, since the recursion below passes false.
        if (collapseAtDepthZero) collapseRecursive(animate);
        return;
    }
    // Once an item animates, its descendants change at once. Their movement is already part of the
    // outer animation, and running both would move them twice.
    bool childAnimate = animate;
    if (!expanded && shows(this)) {
        setExpanded(true, animate);
        childAnimate = false;
    }
    const int next = depth < 0 ? depth : depth - 1;
    for (ZRSubtreeLayout* c = getFirstChildTree(false); c != nullptr; c = c->getNextSiblingTree())
        c->expandRecursive(childAnimate, next, false);
}

void ZRSubtreeLayout::collapseRecursive(bool animate) {
    bool childAnimate = animate;
    if (expanded) {
        setExpanded(false, animate);
        childAnimate = false;
    }
    // Goes on through children that are already collapsed, because an expanded item may still lie
    // deeper down.
    for (ZRSubtreeLayout* c = getFirstChildTree(false); c != nullptr; c = c->getNextSiblingTree())
        c->collapseRecursive(childAnimate);
}

// ---- Walks ----------------------------------------------------------------------

ZRSubtreeLayout* ZRSubtreeLayout::getParentTree() const {
    // The direct parent is the content box of the parent item, so the tree parent is one step
    // further up. For a top-level item the cast fails and the result is null.
    ZRWidget* p = getParent();
    return p != nullptr ? typedCast<ZRSubtreeLayout>(p->getParent()) : nullptr;
}

ZRSubtreeLayout* ZRSubtreeLayout::getNextSiblingTree() const {
    for (ZRWidget* w = getNextSibling(); w != nullptr; w = w->getNextSibling())
        if (auto* s = typedCast<ZRSubtreeLayout>(w)) return s;
    return nullptr;
}

ZRSubtreeLayout* ZRSubtreeLayout::getPrevSiblingTree() const {
    for (ZRWidget* w = getPrevSibling(); w != nullptr; w = w->getPrevSibling())
        if (auto* s = typedCast<ZRSubtreeLayout>(w)) return s;
    return nullptr;
}

ZRSubtreeLayout* ZRSubtreeLayout::getFirstChildTree(bool onlyExpanded) const {
    // With onlyExpanded a collapsed item acts as a leaf, which limits the walks below to items the
    // user can open onto; without it the child widgets of collapsed items are visited too.
    if (onlyExpanded && !expanded) return nullptr;
    for (ZRWidget* w = content->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (auto* s = typedCast<ZRSubtreeLayout>(w)) return s;
    return nullptr;
}

ZRSubtreeLayout* ZRSubtreeLayout::getLastChildTree(bool onlyExpanded) const {
    if (onlyExpanded && !expanded) return nullptr;
    for (ZRWidget* w = content->getLastChild(); w != nullptr; w = w->getPrevSibling())
        if (auto* s = typedCast<ZRSubtreeLayout>(w)) return s;
    return nullptr;
}

ZRSubtreeLayout* ZRSubtreeLayout::getLastTreePreOrder(bool onlyExpanded) const {
    // Follows the last child down to the deepest level and returns this item itself if it has no
    // children to visit.
    const ZRSubtreeLayout* s = this;
    while (ZRSubtreeLayout* last = s->getLastChildTree(onlyExpanded)) s = last;
    return const_cast<ZRSubtreeLayout*>(s);
}

ZRSubtreeLayout* ZRSubtreeLayout::getNextTreePreOrder(bool onlyExpanded) const {
    // Goes to the first child, else to the next sibling of the nearest ancestor that has one,
    // counting this item first. If A holds B and C, and D follows A, the order is A, B, C, D: from
    // C there is no sibling, so the loop climbs to A and finds D. Null marks the end.
    if (ZRSubtreeLayout* c = getFirstChildTree(onlyExpanded)) return c;
    for (const ZRSubtreeLayout* s = this; s != nullptr; s = s->getParentTree())
        if (ZRSubtreeLayout* n = s->getNextSiblingTree()) return n;
    return nullptr;
}

ZRSubtreeLayout* ZRSubtreeLayout::getPrevTreePreOrder(bool onlyExpanded) const {
    // Mirrors getNextTreePreOrder. With A holding B and C, and D after A, the step back from D
    // enters A and lands on C, while the step back from B finds no sibling and returns A.
    if (ZRSubtreeLayout* p = getPrevSiblingTree()) return p->getLastTreePreOrder(onlyExpanded);
    return getParentTree();
}

bool ZRSubtreeLayout::acceptsInput(const ZRWidget* w) {
    return !w->getIgnoreInput() && !w->hasState(WidgetState::Disabled) && !w->isDying() && shows(w);
}

bool ZRSubtreeLayout::isSelectable() const {
    // An item without a valid index counts as interactable whatever its flags say. The subtree and
    // its row must both accept input, since either can be disabled or hidden alone.
    const bool interactable = !index.isValid() || (itemFlags & kItemNotInteractableMask) == 0;
    return interactable && acceptsInput(this) && acceptsInput(row);
}

ZRSubtreeLayout* ZRSubtreeLayout::getNextSelectableTreePreOrder(bool onlyExpanded) const {
    ZRSubtreeLayout* s = getNextTreePreOrder(onlyExpanded);
    while (s != nullptr && !s->isSelectable()) s = s->getNextTreePreOrder(onlyExpanded);
    return s;
}

ZRSubtreeLayout* ZRSubtreeLayout::getPrevSelectableTreePreOrder(bool onlyExpanded) const {
    ZRSubtreeLayout* s = getPrevTreePreOrder(onlyExpanded);
    while (s != nullptr && !s->isSelectable()) s = s->getPrevTreePreOrder(onlyExpanded);
    return s;
}

// ---- Painting and input -----------------------------------------------------------

void ZRSubtreeLayout::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    ZRListBoxLayout::onPaint(list, props, clip);
    ZRToggleButton* button = wrapper->getExpandButton();
    if (!listView->getDrawTreeLines() || button == nullptr || list == nullptr) return;
    // Draws the lines in the text colour at 40 percent of its alpha, so an alpha of 255 becomes
    // 102.
    const uint32_t alpha = props.textColor >> 24;
    const uint32_t faded = std::min<uint32_t>(255, uint32_t(std::lround(alpha * 0.4)));
    const qk::Color colour((props.textColor & 0x00FFFFFFu) | (faded << 24));
    const qk::DimensionConverter dc = dimConv();
    const int unit = std::max(dc.scaleInt(1), 1);
    const qk::RectT<int>& b = button->getRect();
    const qk::RectT<int>& r = row->getRect();
    // Adds up the offsets of button, wrapper and row to get the centre of the button in this
    // subtree's coordinates.
    const int x = b.x + b.w / 2 + wrapper->getRect().x + r.x;
    if (level >= 1) list->fillQuad(qk::RectT<int>(x, r.y + r.h / 2, dc.scaleInt(6), unit), colour);
    // Children of a collapsed item are looked at too, so a closing item keeps its line until its
    // content is hidden.
    ZRSubtreeLayout* last = getLastChildTree(false);
    if (last == nullptr || !shows(content)) return;
    const int top = r.y + r.h;
    // The line stops half a row height into the last child, measured with this row's height. The
    // content's translation is added so that the end follows the children while they are shifted.
    const int end = content->getRect().y + content->getChildTranslation().y + last->getRect().y + r.h / 2;
    if (end > top) list->fillQuad(qk::RectT<int>(x + dc.scaleInt(14), top, unit, end - top), colour);
}

void ZRSubtreeLayout::handleHover(const WidgetEvent& event) {
    ZRWidget* hovered = getHoveredWidget();
    bool on = isAncestorOf(hovered) || hovered == this;
    // The pointer has moved to another item of the same list. That item sets the hover itself, and
    // clearing it here could undo its work.
    if (!on && hovered != nullptr && listView->isAncestorOf(hovered) && listView->getSubtreeAncestor(hovered) != nullptr)
        return;
    // A column gap being dragged keeps the rows it crosses unhovered.
    if (on && listView->isGapDragActive()) on = false;
    ZRWidget* captured = getCapturedWidget();
    if (captured != nullptr) {
        // While a widget holds the mouse, rows react only if it belongs to this list, and without
        // select-on-hover only if it is this row or lies inside it.
        if (!listView->getContentRoot()->isAncestorOf(captured)) on = false;
        else if (!listView->getSelectOnHover() && captured != row && !row->isAncestorOf(captured)) on = false;
    }
    if (on) {
        // The innermost subtree under the pointer takes the hover.
        ZRSubtreeLayout* inner = listView->getSubtreeAncestor(hovered);
        if (inner != nullptr && inner != this) return;
    }
    listView->setHoveredRow(on ? row : nullptr, event.touch);
}

bool ZRSubtreeLayout::handleMouse(const WidgetEvent& event) {
    if (listView->isDying()) return false;
    // Accepts events for the subtree, its row and widgets inside the row. Those aimed at child
    // items are left to the subtrees of those items.
    if (event.target != this && (event.target == nullptr || !row->isAncestorOf(event.target)) && event.target != row)
        return false;
    // validateList may rebuild the list and destroy this subtree. In that case the event counts as
    // handled and no member may be read again.
    WidgetSafePtrT<ZRSubtreeLayout> self(this);
    listView->validateList();
    if (self.get() == nullptr) return true;
    const bool interactive = (itemFlags & kItemNotInteractableMask) == 0 && !listView->getIgnoreInput() &&
                             (event.target == row || row->isAncestorOf(event.target));
    if (listView->getSelectOnHover()) {
        // The hover has already made the selection, so releasing the button is the click, and it
        // goes to the selected item even if that is not this one.
        if (event.type != EventType::MouseUp || getCancelClick()) return false;
        ZRSubtreeLayout* sel = listView->getSelectedSubtreeWidget();
        if (sel == nullptr) return false;
        listView->onItemClick(sel, event.modifierKeys);
        return true;
    }
    if (event.type == EventType::MouseMove) {
        // A captured widget means the press that began the drag is still held.
        if (getCapturedWidget() == nullptr || !listView->isSelected(index)) return false;
        const ContextOptions& options = ZRSystem::getOptions();
        const int t = std::clamp(event.touch ? options.viewportDragThresholdTouch : options.viewportDragThresholdMouse, 1, 50);
        const int threshold = dimConv().scaleInt(t * t);
        if (getMouseMaxMovedDistanceSq() < threshold) return false;
        ZRWidget* before = event.target;
        listView->startItemDrag(event.touch);
        // Reports the move as handled only if starting the drag passed the capture to another
        // widget.
        return getCapturedWidget() != before;
    }
    // Each second press counts as a double press: presses 2 and 4 do, press 3 does not.
    const bool doublePress = event.type == EventType::MouseDown && event.count >= 2 && event.count % 2 == 0 &&
                             event.button == MouseButton::Left;
    // On the row itself a click counts once the Click event arrives. On a widget inside the row
    // the first left press already counts.
    const bool singleClick = event.type == EventType::Click
                                 ? event.target == row
                                 : event.type == EventType::MouseDown && event.count == 1 &&
                                       event.button == MouseButton::Left && event.target != row;
    if (interactive && !getCancelClick() && singleClick) {
        // Selecting can run code that destroys this item, so the pointer is checked before the
        // steps below use it.
        if (listView->selectFromMousePress(this, event.modifierKeys) && self.get() == nullptr) return true;
        if (self.get() == nullptr) return true;
    }
    // With single-click expansion the Click event toggles the item, otherwise the double press
    // does. Held modifier keys prevent both.
    const bool toggle = listView->getSingleClickExpand() ? event.type == EventType::Click : doublePress;
    if (toggle && listView->isTree() && event.modifierKeys == 0) {
        setExpanded(!expanded, true);
        if (self.get() == nullptr) return true;
    }
    if (singleClick) {
        listView->onItemClick(this, event.modifierKeys);
        return true;
    }
    if (doublePress) {
        listView->onItemDoubleClick(this, event.modifierKeys);
        return true;
    }
    return false;
}

bool ZRSubtreeLayout::onEvent(const WidgetEvent& event) {
    // A dying list can no longer be validated or asked for its state, so only the base class sees
    // the event.
    if (listView->isDying()) return ZRListBoxLayout::onEvent(event);
    if (event.type == EventType::Changed && wrapper->getExpandButton() != nullptr &&
        event.target == wrapper->getExpandButton()) {
        const bool value = wrapper->getExpandButton()->getValue() != 0;
        // The values are equal when setExpanded moved the button itself; the event is then
        // consumed without toggling again.
        if (value != expanded) {
            WidgetSafePtrT<ZRSubtreeLayout> self(this);
            listView->validateList();
            if (self.get() != nullptr) {
                setExpanded(value, true);
                // Brings the newly opened or closed item into view. This needs the subtree to have
                // survived validateList, hence the check above.
                listView->scrollToSubtree(this, true);
            }
        }
        return true;
    }
    if (event.type == EventType::HoverChanged) {
        handleHover(event);
        return true;
    }
    if (event.type == EventType::MouseDown || event.type == EventType::MouseUp ||
        event.type == EventType::MouseMove || event.type == EventType::Click)
        return handleMouse(event);
    return ZRListBoxLayout::onEvent(event);
}

} // namespace zr
