/*
 * Runs one text selection across a group of sources, each of which is told which part of its own
 * text is selected. An anchor (the start fields) stays put while the stop fields follow the
 * pointer; both refer to positions in an ordered list rebuilt from the joined sources. A drag goes
 * from mouseSelectStart through mouseSelectUpdate, which picks a source, to
 * mouseSelectUpdateSource, which tells the sources what changed, and ends in endMouseDrag. Calls
 * from the area into sources run under an UpdateBlocker, so notifications coming back are ignored.
 * The list must be rebuilt before indexes are trusted after sources join.
 */
#include "zr/text/text_select_area.h"

#include "qk/container/signal.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_local.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

namespace zr {

namespace {

// The areas being processed, one stack a context.
struct AreaStack {
    std::vector<TextSelectArea*> areas;
};

bool widgetContains(const ZRWidget* widget, qk::Vec2T<int> rootPoint) {
    const qk::Vec2T<int> p = widget->convertFromRoot(rootPoint);
    // The right and bottom edges are outside: a widget 100 wide contains x 0 to 99, so two
    // touching widgets never both claim a point.
    return p.x >= 0 && p.y >= 0 && p.x < widget->getRect().w && p.y < widget->getRect().h;
}

// Reading order: above the widget, or left of it on its rows.
bool pointLiesBefore(const ZRWidget* widget, qk::Vec2T<int> rootPoint) {
    const qk::Vec2T<int> p = widget->convertFromRoot(rootPoint);
    // For a widget 20 high, the local point (-5, 10) lies before it, while (-5, 25) does not,
    // because it is already below the widget's rows.
    return p.y < 0 || (p.x < 0 && p.y < widget->getRect().h);
}


} // namespace

TextSelectSource* TextSelectArea::sourceOf(qk::Link* link) {
    // The cast holds because addSource puts only AreaLink members into the list, and sets their
    // owner before linking them.
    return static_cast<TextSelectSource::AreaLink*>(link)->owner;
}

std::vector<TextSelectArea*>& TextSelectArea::contextState() {
    return ContextLocal<AreaStack>::get().areas;
}

TextSelectArea::~TextSelectArea() {
    // From here on onEventTextSelectArea returns at once, so events raised during teardown never
    // reach getTextSelectAreaWidget, which has no implementation at this level. Virtual calls made
    // below run this class's versions, not those of a derived class.
    destroying = true;
    endMouseDrag();
    textSelectNone();
    clearTextSelectSources();
    pressedWidget = nullptr;
    orderedSources.clear();
    // Destruction between areaOnProcess and areaOnAfterProcess would otherwise leave a dangling
    // pointer on the context's stack, for later sources to join.
    if (inProcess) {
        std::vector<TextSelectArea*>& stack = contextState();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    }
}

// ---- Joining and leaving ------------------------------------------------------

void TextSelectArea::addSource(TextSelectSource* source) {
    // Only marks the order as out of date. The source has no place in orderedSources until the
    // next rebuild.
    orderDirty = true;
    source->areaLink.owner = source;
    sources.addLast(&source->areaLink);
}

void TextSelectArea::removeSource(TextSelectSource* source) {
    // The hook runs first, while the source is still linked and may still be the start or stop of
    // the selection.
    onRemoveTextSelectSource(source);
    orderDirty = true;
    if (startSource == source) startSource = nullptr;
    if (stopSource == source) stopSource = nullptr;
    for (SourceAndWidget& entry : orderedSources) {
        if (entry.source != source) continue;
        // The entry is emptied, not erased, so that startIndex, stopIndex and the positions of the
        // other entries stay correct during a drag. Code that walks orderedSources must therefore
        // expect null sources.
        entry.source = nullptr;
        entry.widget = nullptr;
        break;
    }
    sources.remove(&source->areaLink);
    source->onTextSelectAreaRemoved(this);
}

void TextSelectArea::clearTextSelectSources() {
    // The loop relies on addToTextSelectArea(nullptr) unlinking the source from this list; the
    // head is read afresh each time, so no pointer to a removed link is kept.
    while (qk::Link* link = sources.getHead())
        sourceOf(link)->addToTextSelectArea(nullptr);
}

bool TextSelectArea::addSourceToAreaInContext(TextSelectSource* source) {
    std::vector<TextSelectArea*>& stack = contextState();
    // The innermost area being processed wins. With no area on the stack the source is passed null
    // and the result is false.
    source->addToTextSelectArea(stack.empty() ? nullptr : stack.back());
    return source->getTextSelectArea() != nullptr;
}

bool TextSelectArea::hasTextSelection() const {
    if (startSource == nullptr || stopSource == nullptr) return false;
    // Two different sources count as a selection whatever their offsets. Within one source, a
    // plain press at 4 gives 4, 4, 4 and no selection, while a press that took a word at 4 to 9
    // counts at once, because its anchor has a width.
    return startSource != stopSource || startOffset != stopOffset || startOffsetEnd != startOffset;
}

ZRWidget* TextSelectArea::getTextSelectStartWidget() const {
    return startSource != nullptr ? startSource->getTextSelectSourceWidget() : nullptr;
}

ZRWidget* TextSelectArea::getTextSelectStopWidget() const {
    return stopSource != nullptr ? stopSource->getTextSelectSourceWidget() : nullptr;
}

// The anchor is a range, not a point: startOffset to startOffsetEnd stays selected whichever way
// the drag goes, so that a word picked at the press is not cut. Both are equal for a plain press.
void TextSelectArea::setStartTextSelectSource(int index, TextSelectSource* source, int offset, int offsetEnd) {
    startIndex = index;
    startSource = source;
    startOffset = offset;
    startOffsetEnd = offsetEnd;
}

void TextSelectArea::setStopTextSelectSource(int index, TextSelectSource* source, int offset) {
    stopIndex = index;
    stopSource = source;
    stopOffset = offset;
}

// ---- Per frame -------------------------------------------------------------------

void TextSelectArea::areaOnProcess(bool active) {
    // An inactive area is not pushed, and inProcess stays false, which makes the matching
    // areaOnAfterProcess do nothing.
    if (!active) return;
    contextState().push_back(this);
    inProcess = true;
}

void TextSelectArea::areaOnAfterProcess() {
    if (!inProcess) return;
    if (mouseSelecting) {
        // The last pointer position is applied again each frame, since the text may have moved
        // under a pointer that stands still.
        if (startSource != nullptr && stopSource != nullptr) mouseSelectUpdate(ZRWidget::getMouseMoveRootPos());
        mouseSelectTick();
        if (mouseSelecting) {
            if (ZRWidget* areaWidget = getTextSelectAreaWidget()) areaWidget->invalidateLayout(1);
        }
    }
    std::vector<TextSelectArea*>& stack = contextState();
    // Normally this area is on top. If processing did not end in nested order, it is taken out of
    // the middle so that another area's entry is not popped in its place.
    if (!stack.empty() && stack.back() == this) stack.pop_back();
    else stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    inProcess = false;
}

// ---- Order ---------------------------------------------------------------------------

bool TextSelectArea::allowTextSelectOnWidget(const ZRWidget* widget, const ZRWidget* areaWidget) {
    if (widget == nullptr || areaWidget == nullptr) return false;
    if (!widget->isVisibleCombined() || !widget->isEnabledCombined()) return false;
    // The area widget may itself be a source; otherwise the widget must sit somewhere below it.
    // Hidden or disabled widgets were refused above, counting their ancestors' state.
    return widget == areaWidget || areaWidget->isAncestorOf(widget);
}

bool TextSelectArea::entryIsValid(int index) {
    if (index < 0 || index >= int(orderedSources.size())) return false;
    const SourceAndWidget& entry = orderedSources[size_t(index)];
    // An index in range is not enough: removeSource empties entries, and a widget may have been
    // deleted, hidden or moved out of the area since the list was built.
    return entry.source != nullptr && isValidSourceWidget(entry.widget.get());
}

void TextSelectArea::buildOrderedTextSelectSourceList() {
    // Positions may shift in a rebuild, so the old index range cannot be compared with a new one.
    // The flag makes the next mouseSelectUpdateSource restate all listed sources.
    refreshAll = true;
    orderDirty = false;
    startIndex = stopIndex = -1;
    orderedSources.clear();
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    for (qk::Link* link = sources.getHead(); link != nullptr; link = link->getNext()) {
        TextSelectSource* source = sourceOf(link);
        ZRWidget* widget = source->getTextSelectSourceWidget();
        if (!allowTextSelectOnWidget(widget, areaWidget)) continue;
        SourceAndWidget& entry = orderedSources.emplace_back();
        entry.rect = widget->getRectInRoot();
        entry.widget = widget;
        entry.source = source;
    }
    std::stable_sort(orderedSources.begin(), orderedSources.end(),
                     [](const SourceAndWidget& a, const SourceAndWidget& b) {
                         // A widget that is not in front of the other sorts earlier. Two sources
                         // on the same widget compare as equal, which the sort needs to be well
                         // defined, and the stable sort then keeps them in the order they joined.
                         return a.widget.get() != b.widget.get() && !a.widget->isInFrontOf(b.widget.get());
                     });
    // Finds the two ends again in the new order. An end whose widget was filtered out keeps index
    // -1, which later code reads as an unknown position.
    for (int i = 0; i < int(orderedSources.size()) && (startIndex < 0 || stopIndex < 0); ++i) {
        if (orderedSources[size_t(i)].source == startSource && startIndex < 0) startIndex = i;
        if (orderedSources[size_t(i)].source == stopSource && stopIndex < 0) stopIndex = i;
    }
}

void TextSelectArea::validateOrderedTextSelectList() {
    // Outside a drag the list is left stale on purpose of cost alone: starting a drag and
    // selecting all both rebuild it themselves.
    if (orderDirty && mouseSelecting && startSource != nullptr) buildOrderedTextSelectSourceList();
}

int TextSelectArea::indexOfSource(std::span<const SourceAndWidget> list, const TextSelectSource* source) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].source == source) return int(i);
    return -1;
}

bool TextSelectArea::sourceWidgetContainsPoint(TextSelectSource* source, qk::Vec2T<int> rootPoint,
                                               ZRWidget* areaWidget) {
    if (source == nullptr) return false;
    ZRWidget* widget = source->getTextSelectSourceWidget();
    return allowTextSelectOnWidget(widget, areaWidget) && widgetContains(widget, rootPoint);
}

qk::Vec2T<int> TextSelectArea::convertToSourceWidget(TextSelectSource* source, qk::Vec2T<int> rootPoint) {
    ZRWidget* widget = source != nullptr ? source->getTextSelectSourceWidget() : nullptr;
    return widget != nullptr ? widget->convertFromRoot(rootPoint) : rootPoint;
}

// Maps a point to a list position, or to a neighbour when it falls between texts. A direct hit
// wins; otherwise the search goes backward or forward from the hint, which callers pass as the
// current stop index, or -1 to search the whole list.
int TextSelectArea::getSourceIndexFromPoint(qk::Vec2T<int> rootPoint, int hint) {
    validateOrderedTextSelectList();
    const int count = int(orderedSources.size());
    if (count == 0) return -1;
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    for (int i = 0; i < count; ++i) {
        const SourceAndWidget& entry = orderedSources[size_t(i)];
        if (entry.source == nullptr || !allowTextSelectOnWidget(entry.widget.get(), areaWidget)) continue;
        // The source is asked for its widget again, because it may differ from the one recorded
        // when the list was built.
        if (!allowTextSelectOnWidget(entry.source->getTextSelectSourceWidget(), areaWidget)) continue;
        if (widgetContains(entry.widget.get(), rootPoint)) return i;
    }
    ZRWidget* stopWidget = getTextSelectStopWidget();
    if (entryIsValid(hint) && stopWidget != nullptr && pointLiesBefore(stopWidget, rootPoint)) {
        int lowest = -1;
        for (int k = hint; k >= 0; --k)
            if (entryIsValid(k) && pointLiesBefore(orderedSources[size_t(k)].widget.get(), rootPoint)) lowest = k;
        if (lowest > 0) {
            for (int k = lowest - 1; k >= 0; --k)
                if (entryIsValid(k)) return k;
            return lowest;
        }
        if (lowest == 0) return 0;
    } else {
        const int from = entryIsValid(hint) ? hint + 1 : 0;
        int highest = -1;
        for (int k = from; k < count; ++k)
            if (entryIsValid(k) && !pointLiesBefore(orderedSources[size_t(k)].widget.get(), rootPoint)) highest = k;
        if (highest >= 0) return highest;
    }
    const SourceAndWidget& first = orderedSources.front();
    ZRWidget* firstWidget = first.source != nullptr ? first.source->getTextSelectSourceWidget() : nullptr;
    // Nothing beyond the hint was reached. A point before the first text selects entry 0; any
    // other point, such as one just below the current line, keeps the hint, which may be -1.
    if (firstWidget != nullptr && first.widget.get() != nullptr) return pointLiesBefore(firstWidget, rootPoint) ? 0 : hint;
    return hint;
}

// ---- Starting a drag ------------------------------------------------------------

void TextSelectArea::onSourceSelectStart(TextSelectSource* source, int a, int b, bool extend) {
    // A source that reports a selection while the area is setting it must not start a new drag.
    if (updateBlockCount != 0) return;
    UpdateBlocker block(this);
    if (extend) {
        for (qk::Link* link = sources.getHead(); link != nullptr; link = link->getNext())
            if (sourceOf(link) != source) sourceOf(link)->textSelectNone();
    }
    mouseSelectStart(source, std::min(a, b), std::max(a, b), extend);
}

// Also called when no drag is running, so onMouseSelectStop must cope with that. The flag is
// cleared after the hook. pressedWidget is left set because releaseOnAreaWidget still needs it.
void TextSelectArea::endMouseDrag() {
    stopListening();
    onMouseSelectStop();
    mouseSelecting = false;
    scrollTarget = nullptr;
}

// Moves the pointer capture from the pressed text widget to the area widget by releasing it and
// replaying the left press with the area widget as the target. Callers must save pressRootPos and
// set mouseSelecting first, since the replayed press arrives at onWidgetInvokeEvent.
void TextSelectArea::handOverCapture(ZRWidget* areaWidget, ZRWidget* captured) {
    captured->releaseCapture();
    ZRWidget* root = areaWidget->getParentRoot();
    if (root == nullptr) root = areaWidget;
    ZRWidget::invokeMouseDown(root, root->convertFromRoot(pressRootPos), areaWidget, MouseButton::Left, 1, 0,
                              false);
}

bool TextSelectArea::mouseSelectStart(TextSelectSource* source, int begin, int end, bool extend) {
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    ZRWidget* captured = ZRWidget::getCapturedWidget();
    // A drag can only be taken over from a widget that holds the capture. If the area widget
    // already has it, there is nothing to hand over.
    if (areaWidget == nullptr || captured == nullptr || captured == areaWidget || source == nullptr) return false;
    pressRootPos = ZRWidget::getMouseDownRootPos();
    // Extending keeps the anchor and moves only the stop end to the press point, so the old
    // selection is not cleared here.
    if (extend && hasTextSelection()) {
        mouseSelecting = true;
        buildOrderedTextSelectSourceList();
        areaWidget->addListener(this);
        pressedWidget = captured;
        handOverCapture(areaWidget, captured);
        mouseSelectUpdate(pressRootPos);
        onMouseSelectStart(source, begin, end, true);
        areaWidget->invalidateLayout(1);
        return true;
    }
    endMouseDrag();
    textSelectNone();
    mouseSelecting = true;
    // The indexes are not known yet; the rebuild below fills them in from the two source pointers.
    setStartTextSelectSource(-1, source, std::min(begin, end), std::max(begin, end));
    setStopTextSelectSource(-1, source, begin);
    reversed = false;
    buildOrderedTextSelectSourceList();
    // The listener is added before the capture moves, so that the replayed press is swallowed
    // there instead of being handled as a new one.
    areaWidget->addListener(this);
    pressedWidget = captured;
    handOverCapture(areaWidget, captured);
    onMouseSelectStart(source, begin, end, extend);
    areaWidget->invalidateLayout(1);
    return true;
}

bool TextSelectArea::runCommand(uint32_t command) {
    if (command == makeZRID("selectall")) {
        textSelectAll();
        return true;
    }
    if (command == makeZRID("copy")) {
        textSelectCopyToClipboard();
        return true;
    }
    return false;
}

bool TextSelectArea::onEventTextSelectArea(const WidgetEvent& event) {
    if (destroying) return true;
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    if (areaWidget == nullptr) return false;
    const bool inside = event.target != nullptr && (event.target == areaWidget || areaWidget->isAncestorOf(event.target));
    if (event.type == EventType::Shortcut && inside) {
        if (runCommand(uint32_t(event.value))) return true;
    }
    if (event.type != EventType::MouseDown || event.button != MouseButton::Left || event.touch) return false;
    // The press must land on a widget that carries the flag; other widgets inside the area keep
    // their normal press behaviour.
    if (!inside || !event.target->getFlag(wflag::kTextSelectPress)) return false;
    if (mouseSelecting) return false;
    const qk::Vec2T<int> point = event.target->convertToRoot(qk::Vec2T<int>{event.targetX, event.targetY});
    buildOrderedTextSelectSourceList();
    // With no hint the whole list is searched, so a press in a gap between texts can also begin a
    // selection.
    const int index = getSourceIndexFromPoint(point, -1);
    if (index < 0 || index >= int(orderedSources.size())) return false;
    const SourceAndWidget& entry = orderedSources[size_t(index)];
    if (entry.source == nullptr || entry.widget.get() == nullptr) return false;
    TextSelectSource* source = entry.source;
    const int offset = source->textSelectGetTextOffset(convertToSourceWidget(source, point));
    const bool extend = (event.modifierKeys & modifier::kShift) != 0;
    return mouseSelectStart(source, offset, offset, extend);
}

// ---- Following the pointer -------------------------------------------------------

void TextSelectArea::mouseSelectUpdate(qk::Vec2T<int> rootPoint) {
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    if (areaWidget == nullptr) return;
    const qk::RectT<int> r = areaWidget->getRectInRoot();
    // Keeps the point inside the area, so that dragging far outside acts like dragging along its
    // edge. For x 10 and width 100 the range is 10 to 109. An empty side counts as 1, because
    // std::clamp needs a low bound no greater than the high one.
    rootPoint.x = std::clamp(rootPoint.x, r.x, r.x + std::max(r.w, 1) - 1);
    rootPoint.y = std::clamp(rootPoint.y, r.y, r.y + std::max(r.h, 1) - 1);
    TextSelectSource* target = stopSource;
    int index = stopIndex;
    bool rev = reversed;
    if (sourceWidgetContainsPoint(stopSource, rootPoint, areaWidget)) {
    } else if (sourceWidgetContainsPoint(startSource, rootPoint, areaWidget)) {
        target = startSource;
        index = startIndex;
        // Inside the start source the direction is carried by the offsets, not by the flag:
        // restateMovingEnd handles both sides of the anchor there.
        rev = false;
    } else {
        const int i = getSourceIndexFromPoint(rootPoint, stopIndex);
        if (i >= 0 && i < int(orderedSources.size()) && i != stopIndex && orderedSources[size_t(i)].source) {
            target = orderedSources[size_t(i)].source;
            index = i;
            // Without a known anchor position the direction cannot be worked out, so the previous
            // one stays.
            if (startIndex >= 0) rev = i < startIndex;
        }
    }
    if (target == nullptr) return;
    mouseSelectUpdateSource(target, index, rev, rootPoint);
}

void TextSelectArea::restateMovingEnd(TextSelectSource* source, bool rev, qk::Vec2T<int> rootPoint,
                                      int& newStopOffset) {
    int s = -1, e = -1;
    const int o = source->textSelectGetTextOffset(convertToSourceWidget(source, rootPoint));
    if (source == startSource) {
        // With an anchor of 4 to 9, a pointer at 12 selects 4 to 12 and one at 2 selects 2 to 9.
        // At 6 the range stays 4 to 9.
        source->textSelectSet(std::min(o, startOffset), std::max(o, startOffsetEnd));
        source->textSelectGet(s, e);
        // The range is read back from the source, and the edge that left the anchor becomes the
        // stop: 2 when the start moved from 4 to 2, otherwise the end.
        newStopOffset = s != startOffset ? s : e;
        return;
    }
    // On entering another source, the start source must be selected from the anchor to its edge:
    // to its end going forward, from 0 to startOffsetEnd going backward, so the anchor word stays
    // whole. A negative offset means all of it.
    if (source != stopSource && startSource != nullptr) {
        if (!rev) {
            if (startOffset < 0) startSource->textSelectAll();
            else startSource->textSelectOffsetToEnd(startOffset);
        } else {
            if (startOffsetEnd < 0) startSource->textSelectAll();
            else startSource->textSelectSet(0, startOffsetEnd);
        }
    }
    // The source under the pointer is covered from the side facing the anchor: 0 to the pointer
    // going forward, the pointer to the end going backward.
    if (!rev) {
        source->textSelectSet(0, o);
        source->textSelectGet(s, e);
        newStopOffset = e;
    } else {
        source->textSelectOffsetToEnd(o);
        source->textSelectGet(s, e);
        newStopOffset = s;
    }
}

void TextSelectArea::mouseSelectUpdateSource(TextSelectSource* source, int index, bool rev,
                                             qk::Vec2T<int> rootPoint) {
    UpdateBlocker block(this);
    const int count = int(orderedSources.size());
    const bool staleStop = stopIndex >= 0 && stopIndex < count && orderedSources[size_t(stopIndex)].source != stopSource;
    // A full pass is needed when the old range cannot be trusted: after a rebuild, when the stop
    // had no position, or when its entry was emptied or now holds another source.
    const bool full = refreshAll || (index >= 0 && stopIndex < 0) || stopIndex >= count || staleStop;
    refreshAll = false;

    const int last = count - 1;
    const auto clampIndex = [&](int x) { return x < 0 ? 0 : x >= count ? last : x; };
    const int oldLo = clampIndex(reversed ? stopIndex : startIndex);
    const int oldOther = reversed ? startIndex : stopIndex;
    const int oldHi = oldOther >= count ? last : std::max(oldOther, oldLo);
    // An unknown anchor index is read as the first entry going forward and, through farEnd, as the
    // last one going backward.
    const int lo = clampIndex(rev ? index : startIndex);
    const int farEnd = rev ? startIndex : index;
    const int hi = std::max(lo, farEnd < 0 ? last : farEnd);
    reversed = rev;

    if (full && count > 0) {
        for (int k = 0; k < count; ++k) {
            TextSelectSource* s = orderedSources[size_t(k)].source;
            // The start source and the one under the pointer are only partly selected, and
            // restateMovingEnd sets both.
            if (s == nullptr || s == source || s == startSource) continue;
            if (k >= lo && k <= hi) s->textSelectAll();
            else s->textSelectNone();
        }
    }
    TextSelectSource* previousStop = stopSource;
    int newStopOffset = -1;
    restateMovingEnd(source, rev, rootPoint, newStopOffset);
    setStopTextSelectSource(index, source, newStopOffset);
    // Within the same source no other source changes, and a full pass has already set them all.
    if (source == previousStop || full) return;
    const auto each = [&](int from, int to, bool all) {
        for (int k = std::max(from, 0); k <= std::min(to, last); ++k) {
            TextSelectSource* s = orderedSources[size_t(k)].source;
            if (s == nullptr || s == source || s == startSource) continue;
            if (all) s->textSelectAll();
            else s->textSelectNone();
        }
    };
    // Only the difference between the old and new ranges is restated. With the anchor at 1 and the
    // stop moving from 5 to 3, entries 4 and 5 are cleared. Moving from 2 to 5 selects 2, 3 and 4
    // whole. Crossing the anchor at 3 from 5 to 1 clears 4 and 5 and selects 2.
    each(oldLo, std::min(oldHi, lo - 1), false);
    each(std::max(oldLo, hi + 1), oldHi, false);
    each(lo + 1, std::min(oldLo, hi - 1), true);
    each(std::max(oldHi, lo + 1), hi - 1, true);
}

void TextSelectArea::mouseSelectStop(bool clearSelection) {
    endMouseDrag();
    // A press without movement leaves equal offsets, so the leftover start and stop are dropped.
    if (clearSelection || !hasTextSelection()) textSelectNone();
}

// ---- End of a drag --------------------------------------------------------------------

void TextSelectArea::onWidgetDelete(ZRWidget*) { mouseSelectStop(false); }

bool TextSelectArea::onWidgetDying(ZRWidget*) {
    mouseSelectStop(false);
    return false;
}

bool TextSelectArea::releaseOnAreaWidget(ZRWidget* areaWidget, const WidgetEvent& event) {
    mouseSelectStop(false);
    ZRWidget* pressed = pressedWidget.get();
    // The pressed widget lost the capture when the drag began, so its click is raised from here,
    // at the release point converted to its own coordinates. The safe pointer reads null if the
    // widget is gone.
    if (pressed != nullptr && pressed != areaWidget) {
        const qk::Vec2T<int> root = areaWidget->convertToRoot(qk::Vec2T<int>{event.targetX, event.targetY});
        const qk::Vec2T<int> at = pressed->convertFromRoot(root);
        if (ZRWidget::canInvokeClick(event.button, pressed, at, event.touch)) {
            WidgetEvent click = WidgetEvent::at(EventType::Click, at.x, at.y, event.modifierKeys);
            click.count = 1;
            click.button = event.button;
            click.touch = event.touch;
            click.setItemIndex(pressed->getParentItemIndex());
            pressed->invokeEvent(click);
            ZRWidget::setCancelClick(true);
        }
    }
    pressedWidget = nullptr;
    return true;
}

bool TextSelectArea::onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& event) {
    if (!mouseSelecting) {
        stopListening();
        return false;
    }
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    // Once something else holds the capture, the drag is over, but text already selected stays
    // selected.
    if (areaWidget == nullptr || ZRWidget::getCapturedWidget() != areaWidget) {
        endMouseDrag();
        if (!hasTextSelection()) textSelectNone();
        return false;
    }
    if (event.target != areaWidget) return false;
    switch (event.type) {
    case EventType::MouseDown: return true;
    case EventType::MouseMove: mouseSelectUpdate(ZRWidget::getMouseMoveRootPos()); return true;
    case EventType::MouseUp: return releaseOnAreaWidget(areaWidget, event);
    default: return false;
    }
}

// ---- Select all, none, text -----------------------------------------------------------

void TextSelectArea::textSelectAll() {
    if (updateBlockCount != 0) return;
    buildOrderedTextSelectSourceList();
    if (orderedSources.empty()) return;
    UpdateBlocker block(this);
    for (qk::Link* link = sources.getHead(); link != nullptr; link = link->getNext())
        sourceOf(link)->textSelectAll();
    setStartTextSelectSource(0, orderedSources.front().source, 0, 0);
    // A stop offset of -1 means the end of the last text, so its length need not be known here.
    // The selection then holds even if that text grows.
    setStopTextSelectSource(int(orderedSources.size()) - 1, orderedSources.back().source, -1);
}

void TextSelectArea::textSelectNone() {
    if (updateBlockCount != 0) return;
    scrollTarget = nullptr;
    setStartTextSelectSource(-1, nullptr, -1, -1);
    setStopTextSelectSource(-1, nullptr, -1);
    reversed = false;
    // The fields are reset before the sources are told. The blocker comes last because
    // textSelectNone itself returns early while one is held.
    UpdateBlocker block(this);
    for (qk::Link* link = sources.getHead(); link != nullptr; link = link->getNext())
        sourceOf(link)->textSelectNone();
}

void TextSelectArea::appendSourceText(std::string& out, int index, int from, int to) {
    const SourceAndWidget& entry = orderedSources[size_t(index)];
    ZRWidget* widget = entry.widget.get();
    if (entry.source == nullptr || widget == nullptr || !widget->isVisibleCombined()) return;
    const qk::ImmutableString text = entry.source->getTextSelectSourceText();
    const int length = int(text.size());
    // Offsets are cut to the current length, as the text may have changed since they were stored.
    // For a text of length 10, 4 to 25 yields 4 to 10; a negative end yields the whole rest.
    const int begin = from < 0 ? 0 : std::min(from, length);
    const int end = to < 0 ? length : std::min(to, length);
    if (end > begin) out.append(text.view().substr(size_t(begin), size_t(end - begin)));
}

qk::ImmutableString TextSelectArea::textSelectGetText() {
    if (startSource == nullptr || stopSource == nullptr) return {};
    if (startSource == stopSource) {
        ZRWidget* widget = startSource->getTextSelectSourceWidget();
        if (widget == nullptr || !widget->isVisibleCombined()) return {};
        const qk::ImmutableString text = startSource->getTextSelectSourceText();
        const int length = int(text.size());
        // A stop offset of -1 stands for the end of the text (select all).
        const int stop = stopOffset < 0 ? length : stopOffset;
        // The result joins the anchor range and the stop. An anchor of 4 to 9 with the stop at 2
        // gives 2 to 9, and with the stop at 12 gives 4 to 12.
        const int begin = std::clamp(std::min(stop, startOffset), 0, length);
        const int end = std::clamp(std::max(startOffsetEnd, stop), begin, length);
        return text.substrCopy(size_t(begin), size_t(end - begin));
    }
    const int count = int(orderedSources.size());
    // In a backward selection the stop source comes first in reading order, and the text ends at
    // startOffsetEnd, so the anchor word is included.
    int lo = reversed ? stopIndex : startIndex;
    int loOffset = reversed ? stopOffset : startOffset;
    int hi = reversed ? startIndex : stopIndex;
    int hiOffset = reversed ? startOffsetEnd : stopOffset;
    if (lo < 0 || lo >= count) lo = 0, loOffset = -1;
    if (hi < 0 || hi >= count) hi = count - 1, hiOffset = -1;
    // This also covers an empty list, where lo is 0 and hi is -1.
    if (hi < lo) return {};
    std::string out;
    for (int k = lo; k <= hi; ++k) {
        // The separator belongs to the position, so a skipped first text
        // still leaves the next one on a line of its own.
        if (k != lo) out += '\n';
        if (k == lo) appendSourceText(out, k, loOffset, -1);
        else if (k == hi) appendSourceText(out, k, 0, hiOffset);
        else appendSourceText(out, k, 0, -1);
    }
    return qk::ImmutableString(out);
}

bool TextSelectArea::textSelectCopyToClipboard() {
    const qk::ImmutableString text = textSelectGetText();
    // With nothing selected, the clipboard keeps its present content.
    if (text.empty()) return false;
    ZRSystem::setClipboardText(text.view());
    return true;
}

} // namespace zr
