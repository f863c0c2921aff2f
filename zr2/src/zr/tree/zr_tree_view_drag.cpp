/*
 * Starts, tracks and finishes drags of tree rows, asking a policy object what may be dragged and
 * where it may land. A captured mouse move past a threshold leads to startTreeDrag, or to a custom
 * event when there is no policy. Drag-over and drop events both go through probeDrop and
 * resolveDropTarget, so the target is worked out the same way while hovering and on release. The
 * handlers fill the view's drag state, runDragFrame acts on it for scrolling and hover expansion,
 * and endDragReject and endDrag reset it. Validating the list can destroy rows, so row pointers
 * are held in safe pointers across that step.
 */
#include "zr/animation/widget_scrolling.h"
#include "zr/controls/zr_label.h"
#include "zr/input/input_state.h"
#include "zr/list/zr_list_view.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_text_area.h"
#include "zr/tree/tree_drag_row_image.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_alive_watch.h"

#include <algorithm>
#include <climits>
#include <string>

namespace zr {

namespace {

constexpr double kHoverExpandSeconds = 0.5;
// The edge bands that scroll during a drag and the marker's thickness,
// in design units.
constexpr int kAutoScrollBand = 30;
constexpr int kMarkerThickness = 2;
// A retarget walk never climbs further than this.
constexpr int kMaxRetargetSteps = 64;
const ZRID kDropTargetClass = makeZRID("tree-drop-target");

// Rounds to the nearest pixel by adding half the divisor: 30 with srcDpi 96 and dstDpi 120 is
// (3600 + 48) / 96 = 38. A srcDpi of zero returns the value unscaled, which also avoids dividing
// by zero.
int designToPx(const ZRWidget& w, int v) {
    const qk::DimensionConverter c = w.dimConv();
    if (c.srcDpi == 0 || c.srcDpi == c.dstDpi) return v;
    return (v * int(c.dstDpi) + int(c.srcDpi) / 2) / int(c.srcDpi);
}

// The search begins with the widget itself and stops at the first row, so in nested rows the
// innermost one wins.
ZRVirtualTreeRow* rowAbove(ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (auto* row = typedCast<ZRVirtualTreeRow>(w)) return row;
    return nullptr;
}

// Yields null for a drag that carries some other kind of object, which is how the handlers below
// leave such drags alone.
TreeDragData* treeDragOf(DragDrop* drop) {
    return drop != nullptr ? typedCast<TreeDragData>(drop->getDragObject()) : nullptr;
}

bool leftButtonDown() {
    const InputState* input = InputState::current();
    return input != nullptr && input->mouse.buttonDown[int(MouseButton::Left)];
}

ModifierKeys currentModifiers() { return ZRSystem::getIO().lastModifiers; }

// Whether a point in root coordinates lies on something a cell shows
// rather than its empty space.
bool isPointOnCellContent(ZRWidget* w, qk::Vec2T<int> rootPoint) {
    if (w->getVisibility() != Visibility::Visible) return false;
    const qk::Vec2T<int> p = w->convertFromRoot(rootPoint);
    if (p.x < 0 || p.y < 0 || p.x >= w->getRect().w || p.y >= w->getRect().h) return false;
    // Text widgets are asked about their text, so the blank space beside a short string does not
    // count as content.
    if (auto* area = typedCast<ZRTextArea>(w)) return area->isPointOverText(p);
    if (auto* label = typedCast<ZRLabel>(w)) return label->isPointOverText(p);
    // A leaf, or a widget that keeps input from its children, counts as content over its whole
    // area. Any other container counts only where one of its children does.
    if (w->getFirstChild() == nullptr || w->getNoInputToChildren()) return true;
    for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (isPointOnCellContent(c, rootPoint)) return true;
    return false;
}

void deleteMarker(WidgetSafePtrT<ZRWidget>& held) {
    ZRWidget* marker = held.get();
    if (marker == nullptr) return;
    // The holder is emptied first, so nothing reached while the widget is being removed can find
    // it through the holder. The parent has to let go of the widget before it is deleted.
    held = nullptr;
    if (ZRWidget* parent = marker->getParent()) parent->removeChild(marker);
    delete marker;
}

} // namespace

// Mode 1 takes the whole row as Inside and mode 2 splits it in halves. Any other mode uses
// quarters: at a height of 40, y 0 to 9 is Before, 10 to 30 is Inside and 31 to 39 is After.
TreeDropPosition treeDropPositionAt(int mode, int y, int h) {
    if (mode == 1) return TreeDropPosition::Inside;
    if (mode == 2) return y < h / 2 ? TreeDropPosition::Before : TreeDropPosition::After;
    if (y < h / 4) return TreeDropPosition::Before;
    if (y > 3 * h / 4) return TreeDropPosition::After;
    return TreeDropPosition::Inside;
}

TreeDragData::~TreeDragData() = default;

// ---- The policy's defaults ---------------------------------------------------------------

bool TreeDragAndDrop::getDragAllowed(ZRTreeView&, const ItemIndex&) { return true; }

void TreeDragAndDrop::getDragItems(ZRTreeView& view, const ItemIndex& pressed, std::vector<ItemIndex>& out) {
    if (!pressed.isValid()) return;
    // The list may already hold entries, so its growth is what tells whether the selection added
    // anything. If not, or if the pressed item is not selected, the pressed item is dragged alone.
    const size_t before = out.size();
    if (view.isSelected(pressed)) view.getSelectedIndices(out);
    if (out.size() == before) out.push_back(pressed);
}

qk::ImmutableString TreeDragAndDrop::getDragLabel(std::span<const ItemIndex>) { return {}; }

ZRWidget* TreeDragAndDrop::createDragImage(ZRTreeView&, std::span<const ItemIndex>, qk::Vec2T<int>&) {
    // Null leaves the choice of image to startTreeDrag.
    return nullptr;
}

void TreeDragAndDrop::onDragStart(TreeDragData&) {}

void TreeDragAndDrop::onDragEnd() {}

// ---- Starting -----------------------------------------------------------------------------

bool ZRTreeView::isPointOnRowContent(ZRVirtualTreeRow* row, qk::Vec2T<int> rootPoint) {
    if (row == nullptr) return false;
    ZRVirtualTreeInnerRow& inner = row->getInnerRow();
    for (ZRWidget* c = inner.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        // The expander and companion targets belong to the row's controls, so a point on them is
        // not a point on its content.
        if (c == &row->getExpander() || row->isCompanionTarget(c)) continue;
        if (isPointOnCellContent(c, rootPoint)) return true;
    }
    return false;
}

bool ZRTreeView::handleDragStart(const WidgetEvent& ev, ZRVirtualTreeRow* row) {
    if (ev.type != EventType::MouseMove || getCapturedWidget() == nullptr || row == nullptr) return false;
    // A touch has no button to check, but a mouse move without the left button held must not start
    // a drag.
    if (!ev.touch && !leftButtonDown()) return false;
    const ItemIndex index = row->getItemIndex();
    // Only a selected row can be dragged, so the press has to have selected it before the move
    // arrives.
    if (!isSelected(index)) return false;
    if (dragFromContentOnly && !drag.pressOnContent) return false;
    const ContextOptions& options = ZRSystem::getOptions();
    // The threshold is a distance: scaled first, then squared.
    const int64_t t = designToPx(*this, ev.touch ? options.itemDragThresholdTouch : options.itemDragThresholdMouse);
    // A threshold of 5 pixels compares as 25, so a squared distance of 24 is still too short. The
    // product is 64-bit and capped at INT_MAX, so a huge threshold cannot overflow.
    if (getMouseMaxMovedDistanceSq() < std::min<int64_t>(t * t, INT_MAX)) return false;
    if (drag.policy != nullptr) return startTreeDrag(index);
    // Without a policy the owner may start a drag of its own.
    WidgetEvent request(EventType::Custom, index);
    request.value = int32_t(uint32_t(makeZRID("drag_start")));
    request.count = 1;
    request.touch = ev.touch;
    // Kept for the return value: an owner that starts its own drag is recognized by the capture
    // having moved away from the widget this event was sent to.
    ZRWidget* pressed = ev.target;
    invokeEvent(request);
    return getCapturedWidget() != pressed;
}

bool ZRTreeView::startTreeDrag(const ItemIndex& pressed, bool) {
    TreeDragAndDrop* policy = drag.policy;
    // Everything that can refuse the drag comes before the first allocation, so a refusal leaves
    // nothing to free.
    if (policy == nullptr || !pressed.isValid() || !policy->getDragAllowed(*this, pressed)) return false;
    std::vector<ItemIndex> items;
    policy->getDragItems(*this, pressed, items);
    if (items.empty()) return false;
    auto* data = new TreeDragData();
    data->sourceView = this;
    // Naming the source as the first target lets isDragScrollTarget succeed there, so the view can
    // scroll before any row has accepted the drag.
    data->targetView = this;
    data->items.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) data->items[i] = items[i];
    qk::Vec2T<int> offset{0, 0};
    ZRWidget* image = policy->createDragImage(*this, items, offset);
    // The policy's image comes first, then an image of the row if that is enabled, and last a text
    // badge.
    if (image == nullptr && useRowDragImage) image = createRowDragImage(pressed, int(items.size()), offset);
    if (image == nullptr) {
        // An earlier attempt may have written an offset without giving an image, so the badge
        // starts again from zero.
        offset = {0, 0};
        qk::ImmutableString label = policy->getDragLabel(items);
        // When the policy gives no label, a single item shows its own string from column 0 and
        // several show a count such as "3 items".
        if (label.empty())
            label = items.size() == 1 ? items[0].source->getString(items[0], 0)
                                      : qk::ImmutableString(std::to_string(items.size()) + " items");
        auto* badge = new ZRLabel();
        badge->addCSSClass(makeZRID("badge"));
        badge->setText(label);
        image = badge;
    }
    image->setOpacity(0.85f);
    // The policy sees the data after the image is built and before the drag begins, so changes it
    // makes to the items do not alter the label.
    policy->onDragStart(*data);
    ZRDragHandlerWidget* handler = DragDrop::startDragDrop(this, data, image, offset);
    // Success also requires that the handler holds the capture once startDragDrop has returned.
    return handler != nullptr && getCapturedWidget() == handler;
}

// ---- Over a view ----------------------------------------------------------------------------

ZRVirtualTreeRow* ZRTreeView::dropRowOf(const WidgetEvent& ev, TreeDropPosition& position) {
    ZRVirtualTreeRow* row = rowAbove(ev.target);
    if (row == nullptr) return nullptr;
    // The event's coordinates belong to whichever widget was hit, so they go through root
    // coordinates to the row. Subtracting the top of the inner row then measures y within the
    // row's own line, not within the whole row widget.
    const qk::Vec2T<int> root = ev.target->convertToRoot(qk::Vec2T<int>{ev.targetX, ev.targetY});
    ZRVirtualTreeInnerRow& inner = row->getInnerRow();
    const int y = row->convertFromRoot(root).y - inner.getRect().y;
    // An inner row without a height yet falls back to the height of the whole row, so the position
    // is not worked out against zero.
    const int h = inner.getRect().h > 0 ? inner.getRect().h : row->getRect().h;
    // The mode comes from the tree that owns the row found, which need not be the view handling
    // the event.
    position = treeDropPositionAt(row->tree().dropPositionMode, y, h);
    return row;
}

bool ZRTreeView::resolveDropTarget(const TreeDragData& data, ItemIndex& index, TreeDropPosition& position,
                                   TreeDragOverResult& result) {
    const ModifierKeys mods = currentModifiers();
    result = drag.policy->onDragOver(data, index, position, mods);
    // A policy can answer with retarget 1 to pass the question to the parent, always as Inside.
    // The walk ends when it stops asking, when there is no parent, or after 64 steps; the last
    // answer then stands. Index and position are changed in place, so the caller sees the final
    // target.
    for (int step = 0; result.retarget == 1 && step < kMaxRetargetSteps; ++step) {
        const ItemIndex parent = index.source->getIndexParent(index);
        if (!parent.isValid()) break;
        index = parent;
        position = TreeDropPosition::Inside;
        result = drag.policy->onDragOver(data, index, position, mods);
    }
    return result.accepted;
}

// False means that the event is no tree drag for this view, so the handlers report it as
// unhandled. True with a null row means that the drag is ours but there is nothing to drop on.
bool ZRTreeView::probeDrop(const WidgetEvent& ev, DropProbe& probe) {
    probe.drop = DragDrop::fromEvent(ev);
    probe.data = treeDragOf(probe.drop);
    if (drag.policy == nullptr || probe.data == nullptr) return false;
    WidgetSafePtrT<ZRVirtualTreeRow> row(dropRowOf(ev, probe.position));
    // Bringing the rows up to date may drop the row under the pointer.
    if (row.get() != nullptr) validateList();
    probe.row = row.get() != nullptr && row->getItemIndex().isValid() ? row.get() : nullptr;
    return true;
}

bool ZRTreeView::handleDragOverEvent(const WidgetEvent& ev) {
    DropProbe probe;
    if (!probeDrop(ev, probe)) return false;
    DragDrop* drop = probe.drop;
    TreeDragData* data = probe.data;
    TreeDropPosition position = probe.position;
    ZRVirtualTreeRow* row = probe.row;
    if (row == nullptr) {
        endDragReject(drop);
        // A refused target still counts as handled.
        return true;
    }
    const ItemIndex hovered = row->getItemIndex();
    ItemIndex index = hovered;
    TreeDragOverResult result;
    if (!resolveDropTarget(*data, index, position, result)) {
        endDragReject(drop);
        return true;
    }
    drop->setAcceptedDropEffect(result.effect);
    drag.dragOver = true;
    // This stays set after a later rejection, so the view that accepted last goes on scrolling at
    // its edges while the pointer is over none of its valid targets.
    data->targetView = this;
    // After a retarget the feedback belongs to the ancestor, whose widget may not exist;
    // updateDropFeedback accepts null and then shows nothing.
    ZRVirtualTreeRow* shown = index == hovered ? row : getRowWidget(index);
    updateDropFeedback(shown, position);
    const bool mayExpand = result.expandOnHover && position == TreeDropPosition::Inside && shown != nullptr &&
                           !shown->isExpanded() && index.maybeHasChildren();
    if (!mayExpand) {
        drag.hoverExpandIndex.reset();
    } else if (drag.hoverExpandIndex != index) {
        drag.hoverExpandIndex = index;
        drag.hoverExpandStart = ZRSystem::getTime();
    }
    invalidateLayout(1);
    return true;
}

bool ZRTreeView::handleDropEvent(const WidgetEvent& ev) {
    DropProbe probe;
    if (!probeDrop(ev, probe)) return false;
    if (probe.row != nullptr) {
        ItemIndex index = probe.row->getItemIndex();
        TreeDragOverResult result;
        // The policy is asked again on release instead of relying on the last hover, since the
        // modifiers or the rows may have changed in between.
        if (resolveDropTarget(*probe.data, index, probe.position, result))
            drag.policy->drop(*probe.data, index, probe.position, currentModifiers());
    }
    // Reached whether or not anything was dropped, so the feedback goes away and the policy hears
    // that the drag has ended.
    endDrag();
    return true;
}

bool ZRTreeView::handleDragLeaveEvent(const WidgetEvent& ev) {
    DragDrop* drop = DragDrop::fromEvent(ev);
    if (drag.policy == nullptr || treeDragOf(drop) == nullptr) return false;
    endDragReject(drop);
    // A leave sent by a dying handler is the end of the whole drag.
    bool ending = false;
    // Any dying ancestor of the sender counts too. An ordinary leave only resets this view,
    // without onDragEnd, because the drag may come back or go on elsewhere.
    for (auto* w = typedCast<ZRWidget>(ev.refObject); w != nullptr && !ending; w = w->getParent())
        ending = w->isDying();
    if (ending) endDrag();
    return true;
}

// Needs neither a policy nor a tree payload, unlike probeDrop. On failure the index is left
// untouched, though the position may already have been written.
bool ZRTreeView::getDropTarget(const WidgetEvent& ev, ItemIndex& out, TreeDropPosition& position) {
    WidgetSafePtrT<ZRVirtualTreeRow> row(dropRowOf(ev, position));
    if (row.get() == nullptr) return false;
    validateList();
    if (row.get() == nullptr || !row->getItemIndex().isValid()) return false;
    out = row->getItemIndex();
    return true;
}

void ZRTreeView::endDragReject(DragDrop* drop) {
    clearDropFeedback();
    if (drop != nullptr) drop->setAcceptedDropEffect(DropNone);
    drag.dragOver = false;
    drag.hoverExpandIndex.reset();
}

void ZRTreeView::endDrag() {
    clearDropFeedback();
    drag.dragOver = false;
    drag.hoverExpandIndex.reset();
    if (drag.policy != nullptr) drag.policy->onDragEnd();
}

// ---- Feedback -------------------------------------------------------------------------------

void ZRTreeView::applyDropTargetHighlight(ZRVirtualTreeRow* row, bool on) {
    if (row == nullptr) return;
    ZRVirtualTreeInnerRow& inner = row->getInnerRow();
    inner.setState(WidgetState::DropTarget, on);
    if (on) inner.addCSSClass(kDropTargetClass);
    else inner.removeCSSClass(kDropTargetClass);
}

void ZRTreeView::clearDropFeedback() {
    applyDropTargetHighlight(drag.targetRow.get(), false);
    drag.targetRow = nullptr;
    deleteMarker(drag.marker);
}

void ZRTreeView::setDropFeedback(const ItemIndex& index, TreeDropPosition position) {
    // A valid index whose row has no widget passes null on, which removes the feedback just as an
    // invalid index does.
    if (index.isValid()) updateDropFeedback(getRowWidget(index), position);
    else clearDropFeedback();
}

// Highlight and marker exclude each other: Inside removes the line and lights the row, while
// Before and After remove the highlight and place the line.
void ZRTreeView::updateDropFeedback(ZRVirtualTreeRow* row, TreeDropPosition position) {
    if (position == TreeDropPosition::Inside) {
        deleteMarker(drag.marker);
        if (drag.targetRow.get() != row) {
            applyDropTargetHighlight(drag.targetRow.get(), false);
            drag.targetRow = nullptr;
        }
        if (row != nullptr) {
            applyDropTargetHighlight(row, true);
            drag.targetRow = row;
        }
        return;
    }
    applyDropTargetHighlight(drag.targetRow.get(), false);
    drag.targetRow = nullptr;
    if (row == nullptr) {
        deleteMarker(drag.marker);
        return;
    }
    // One marker is created and then moved for as long as the feedback lasts. It ignores input so
    // that it does not become the event target under the pointer, and it goes after the last child
    // so that it lies over the rows.
    if (drag.marker.get() == nullptr) {
        auto* marker = new ZRWidget();
        marker->addCSSClass(makeZRID("drop-marker"));
        marker->setIgnoreInput(true);
        scrollRoot->addChildRelative(marker, WidgetZRel::After, scrollRoot->getLastChild());
        drag.marker = marker;
    }
    const qk::RectT<int> r = row->getInnerRow().getRectInAncestor(scrollRoot, false);
    const ItemIndex index = row->getItemIndex();
    int y = 0;
    // Between two rows the line lies halfway across the gap.
    if (position == TreeDropPosition::After) {
        // In a tree the next row on screen may be a child or a row of an outer level, hence the
        // pre-order walk; a flat list just asks its source for the neighbor.
        const ItemIndex next = isTree ? treeState.nextPreOrder(index) : index.source->getIndexNext(index);
        ZRVirtualTreeRow* below = next.isValid() ? getRowWidget(next) : nullptr;
        y = r.y + r.h;
        // A row ending at 100 and a next one starting at 104 put the line at 102. Without a widget
        // for the neighbor the line stays on the row's own edge.
        if (below != nullptr) y = (y + below->getInnerRow().getRectInAncestor(scrollRoot, false).y) / 2;
    } else {
        const ItemIndex prev = isTree ? treeState.prevPreOrder(index) : index.source->getIndexPrev(index);
        ZRVirtualTreeRow* above = prev.isValid() ? getRowWidget(prev) : nullptr;
        y = r.y;
        if (above != nullptr) {
            const qk::RectT<int> a = above->getInnerRow().getRectInAncestor(scrollRoot, false);
            y = (a.y + a.h + r.y) / 2;
        }
    }
    const int k = designToPx(*this, kMarkerThickness);
    // The line is centered on y: 2 pixels thick at 102, it covers 101 and 102.
    drag.marker->setOuterRect({r.x, y - k / 2, r.w, k});
}

// ---- Every frame of a drag ----------------------------------------------------------------------

bool ZRTreeView::isDragScrollTarget() const {
    // During a drag the handler holds the capture, so the payload is reached through it. Any other
    // captured widget gives false.
    auto* handler = typedCast<ZRDragHandlerWidget>(getCapturedWidget());
    TreeDragData* data = handler != nullptr ? treeDragOf(&handler->getDragDrop()) : nullptr;
    return data != nullptr && data->targetView.get() == this;
}

void ZRTreeView::dragAutoScrollTick() {
    if (getCapturedWidget() == nullptr) return;
    const qk::Vec2T<int> p = scrollRoot->convertFromRoot(getMouseMoveRootPos());
    const int e = designToPx(*this, kAutoScrollBand);
    const qk::RectT<int> r = scrollRoot->getPaddingRect();
    // The limits passed in lie one band inside the padding rectangle: with a top of 0, a height of
    // 400 and a band of 30 they are 30 and 370.
    const int speed = ZRListView::getSelectionScrollSpeed(p.y, r.y + e, r.y + r.h - e, e);
    if (speed != 0) scrollBySmooth(this, {0, speed}, {0, 0});
    invalidateLayout(1);
}

void ZRTreeView::runDragFrame() {
    // With no accepted target here there is nothing to expand, but the view still scrolls if it
    // was the last target.
    if (!drag.dragOver) {
        if (drag.policy != nullptr && isDragScrollTarget()) dragAutoScrollTick();
        return;
    }
    dragAutoScrollTick();
    if (!drag.hoverExpandIndex.isValid() || ZRSystem::getTime() - drag.hoverExpandStart < kHoverExpandSeconds)
        return;
    const ItemIndex index = drag.hoverExpandIndex.get();
    // Cleared before expanding, so one hover expands a row once and the next frame does not repeat
    // it. The index is tested again because the item may have become invalid during the wait.
    drag.hoverExpandIndex.reset();
    if (index.isValid() && isTree) setIndexExpanded(index, true);
}

} // namespace zr
