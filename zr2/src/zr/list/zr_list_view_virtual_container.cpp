/*
 * Shows a long list through a short run of child widgets, the rows near the viewport, and
 * estimates the scroll height of the rest from the average height of the rows in hand. Row rects
 * are stacked in a space of their own, and translation maps that space onto the viewport, so
 * scrolling need not move the rows. processLayout is the central pass: it refills, remeasures or
 * merely shifts the rows, fixes and fills the edges, then writes the scroll range back to the
 * list. translation and layoutScrollPos belong together, since translation is only right for the
 * scroll position stored there. Source changes enter through processListMutations, which patches
 * the rows in hand and then runs the same pass.
 */
#include "zr/list/zr_list_view_virtual_container.h"

#include "zr/list/zr_list_box_layout.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/list/zr_virtual_list_row.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zr {

namespace {

// Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3.
int64_t roundHalfAway(double v) {
    return int64_t(std::llround(v));
}

} // namespace

// Rows may only become children while the container itself places them.
class ZRListViewVirtualContainer::ProcessingScope {
public:
    // Saves the previous value instead of assuming false, because scopes nest:
    // processListMutations holds one while it calls processLayout, and the inner scope must not
    // clear the flag early.
    explicit ProcessingScope(bool& flag) : flag(flag), saved(flag) { flag = true; }
    ~ProcessingScope() { flag = saved; }

private:
    bool& flag;
    bool saved;
};

ZRListViewVirtualContainer::ZRListViewVirtualContainer(ZRListViewVirtual& list, bool columnLayout)
    : listView(list), columnLayout(columnLayout) {
    setGravity(Gravity::All);
}

ZRListViewVirtualContainer::~ZRListViewVirtualContainer() = default;

// Outside a ProcessingScope the call does nothing. newRow goes straight to the base class and so
// does not pass through this check.
void ZRListViewVirtualContainer::addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                                  InvokeInfo info) {
    if (processing) ZRWidget::addChildRelative(child, rel, reference, info);
}

void ZRListViewVirtualContainer::setCacheExtent(int designUnits) {
    // A negative extent would leave part of the view without rows.
    designUnits = std::max(designUnits, 0);
    if (designUnits == cacheExtent) return;
    cacheExtent = designUnits;
    // The pixel value is kept beside the design units because the fill and trim loops read it
    // repeatedly.
    cacheExtentPx = dimConv().scaleInt(designUnits);
    invalidateLayout(3);
}

void ZRListViewVirtualContainer::onUIScaleChanged(float) {
    // Scales from the design units again rather than from the old pixel value, so rounding does
    // not build up over several scale changes.
    cacheExtentPx = dimConv().scaleInt(cacheExtent);
}

// ---- Rows in hand -----------------------------------------------------------------

ZRVirtualListRow* ZRListViewVirtualContainer::getRowWidget(int row) const {
    // Children are a gapless run of rows in row order, so the child position is the distance from
    // firstRowIdx. With rows 40 to 55 in hand, row 43 is child 3. The bounds must match the
    // children, which during a fill is not yet the case; updateRowBoundary restores that.
    if (firstRowIdx < 0 || row < firstRowIdx || row > lastRowIdx) return nullptr;
    return typedCast<ZRVirtualListRow>(getChild(row - firstRowIdx));
}

ZRVirtualListRow* ZRListViewVirtualContainer::getRowWidget(const ItemIndex& index) const {
    if (!index.isValid()) return nullptr;
    return getRowWidget(index.row);
}

ZRVirtualListRow* ZRListViewVirtualContainer::firstRowWidget() const {
    // The unchecked cast relies on the children of this container being row widgets.
    return static_cast<ZRVirtualListRow*>(getFirstChild());
}
ZRVirtualListRow* ZRListViewVirtualContainer::lastRowWidget() const {
    return static_cast<ZRVirtualListRow*>(getLastChild());
}

static ZRVirtualListRow* nextRow(const ZRWidget* w) {
    return static_cast<ZRVirtualListRow*>(w->getNextSibling());
}
static ZRVirtualListRow* prevRow(const ZRWidget* w) {
    return static_cast<ZRVirtualListRow*>(w->getPrevSibling());
}

int ZRListViewVirtualContainer::getRowWidgetCount() const {
    int n = 0;
    for (ZRWidget* w = getFirstChild(); w != nullptr; w = w->getNextSibling())
        ++n;
    return n;
}

ZRVirtualListRow* ZRListViewVirtualContainer::firstRowInView() const {
    // A row counts as in view once its bottom edge lies below the viewport top; a bottom at
    // exactly 0 is still outside. If the rows in hand lie wholly above the view the last one is
    // returned, and null comes back only when there are none.
    for (ZRVirtualListRow* r = firstRowWidget(); r != nullptr; r = nextRow(r))
        if (r->getRect().y + r->getRect().h + translation > 0) return r;
    return lastRowWidget();
}

ZRVirtualListRow* ZRListViewVirtualContainer::lastRowInView() const {
    const int v = viewportHeight();
    // Mirror of firstRowInView: a row whose top equals the viewport height is outside, and the
    // first row is the fallback.
    for (ZRVirtualListRow* r = lastRowWidget(); r != nullptr; r = prevRow(r))
        if (r->getRect().y + translation < v) return r;
    return firstRowWidget();
}

ZRVirtualListRow* ZRListViewVirtualContainer::firstVisibleRow() const {
    // Gone rows remain children with zero extent, so the outermost child need not be one the user
    // can see.
    for (ZRVirtualListRow* r = firstRowWidget(); r != nullptr; r = nextRow(r))
        if (r->getVisibility() != Visibility::Gone) return r;
    return nullptr;
}

ZRVirtualListRow* ZRListViewVirtualContainer::lastVisibleRow() const {
    for (ZRVirtualListRow* r = lastRowWidget(); r != nullptr; r = prevRow(r))
        if (r->getVisibility() != Visibility::Gone) return r;
    return nullptr;
}

// The loops that empty or trim the container end because this call takes the row out of the child
// list. Move a cursor on to its sibling before giving its row back, as the siblings are no longer
// reachable from it afterwards.
void ZRListViewVirtualContainer::giveBack(ZRVirtualListRow* row) {
    listView.removeRowWidget(row);
}

// Leaves firstRowIdx and lastRowIdx alone; callers reset them, directly or through
// updateRowBoundary.
void ZRListViewVirtualContainer::removeAllRowWidgets() {
    translation = 0;
    while (ZRVirtualListRow* r = lastRowWidget())
        giveBack(r);
}

// Takes the bounds from the item indexes of the outermost widgets, so those must be current. With
// no rows the average height is dropped too, so that a later fill does not estimate from rows that
// are gone.
void ZRListViewVirtualContainer::updateRowBoundary() {
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) {
        translation = 0;
        rowsMeasured = 0;
        avgRowHeight = 0;
        firstRowIdx = lastRowIdx = -1;
        return;
    }
    firstRowIdx = first->itemIndex.row;
    lastRowIdx = lastRowWidget()->itemIndex.row;
}

ZRListViewVirtualContainer::UpdateAlign ZRListViewVirtualContainer::getUpdateAlign() const {
    // atTop and atBottom describe the end of the last pass, so ask before a new pass overwrites
    // them. A list that fits its viewport is at both edges at once, and layoutFromBottom then
    // breaks the tie.
    const bool top = atTop && stickToTop;
    const bool bottom = atBottom && stickToBottom;
    if (top && bottom) return layoutFromBottom ? UpdateAlign::End : UpdateAlign::Start;
    if (bottom) return UpdateAlign::End;
    if (top) return UpdateAlign::Start;
    return UpdateAlign::Keep;
}

qk::RectT<int> ZRListViewVirtualContainer::getLayoutRect() const {
    qk::RectT<int> r = getPaddingRect();
    r.h = std::max(r.h, 1);
    return r;
}

qk::EdgeInset ZRListViewVirtualContainer::getScrollPadding() const {
    qk::EdgeInset p = listView.getScrollPadding();
    // Negative vertical padding counts as zero, which keeps the edge rules and the scroll range
    // from reaching into the rows.
    p.top = std::max<int16_t>(p.top, 0);
    p.bottom = std::max<int16_t>(p.bottom, 0);
    return p;
}

// Asks for a pass that shifts rows without measuring them. The flag is cleared after the
// invalidation so that the pass takes the cheap branch; this loses nothing, because a relayout
// that was already pending returns on the first line.
void ZRListViewVirtualContainer::scrolled() {
    if (needsRelayout) return;
    invalidateLayout(1);
    needsRelayout = false;
}

ItemIndex ZRListViewVirtualContainer::rootIndex() const {
    return listView.getRootIndex();
}

int ZRListViewVirtualContainer::rowCount() const {
    ItemSource* source = listView.getSource();
    const ItemIndex root = rootIndex();
    return source != nullptr && root.isValid() ? source->getNumChildren(root) : 0;
}

int64_t ZRListViewVirtualContainer::clampedScrollPos() const {
    const ScrollInfo::Axis y = listView.getScrollInfo().y;
    // The upper bound is raised to min because std::clamp needs ordered bounds. Overscroll is cut
    // off here, so layout works on the clamped position; getChildTranslation adds the overscroll
    // back for display.
    return std::clamp(y.position, y.min, std::max(y.min, y.max));
}

int ZRListViewVirtualContainer::rowSpacing() const {
    return listView.getCalculatedRowSpacing();
}

// The extent is the step to the next row, the height plus spacing: a height of 20 with spacing 4
// gives 24, with spacing -6 it gives 14 and rows overlap. The height alone is returned as well,
// since the rect excludes spacing. A Gone row has no extent, not even its spacing. The width is
// clamped before the cast so that it fits 16 bits.
RowExtent ZRListViewVirtualContainer::measureRow(ZRVirtualListRow* row) const {
    if (row->getVisibility() == Visibility::Gone) return {0, 0, 0};
    const SizeConstraints c{uint16_t(std::clamp(getPaddingRect().w, 0, 30000)), 30000};
    const int h = row->getPreferredSize(c).prefHeight;
    int ext = h + rowSpacing();
    if (ext < -999) ext = -1000;
    return {0, ext, h};
}

// Same rule as measureRow, but read from the rect already placed, so nothing is measured. The two
// must agree, or rows added by fillEnd would not line up with those stacked by a full fill.
int ZRListViewVirtualContainer::extentOf(const ZRVirtualListRow* row) const {
    if (row->getVisibility() == Visibility::Gone) return 0;
    const int ext = row->getRect().h + rowSpacing();
    return ext < -999 ? -1000 : ext;
}

// The bottom edge without spacing, unlike y plus extentOf. The edge rules need this one, as no
// spacing follows the final row.
int ZRListViewVirtualContainer::bottomOf(const ZRVirtualListRow* row) const {
    return row->getRect().y + (row->getVisibility() == Visibility::Gone ? 0 : row->getRect().h);
}

// y is in the stacking space, before translation; x and width come from the padding rect, so rows
// span the content width.
void ZRListViewVirtualContainer::placeRow(ZRVirtualListRow* row, int y, int height) {
    const qk::RectT<int> p = getPaddingRect();
    row->setOuterRect({p.x, y, p.w, row->getVisibility() == Visibility::Gone ? 0 : height});
}

// Calls the base class directly to get past the override above. The caller must pick the reference
// that keeps children in row order; fillEnd passes null and expects the row to land last.
ZRVirtualListRow* ZRListViewVirtualContainer::newRow(const ItemIndex& index, ZRVirtualListRow* before) {
    ZRVirtualListRow* row = listView.createRowWidget(index);
    listView.applySelectedState(row);
    ZRWidget::addChildRelative(row, WidgetZRel::Before, before);
    return row;
}

void ZRListViewVirtualContainer::emptyForNoRows() {
    removeAllRowWidgets();
    rowsMeasured = avgRowHeight = 0;
    firstRowIdx = lastRowIdx = -1;
    contentHeight = 0;
    layoutScrollPos = 0;
    // An empty list is at both edges, so when rows arrive later getUpdateAlign can still stick to
    // the top or the bottom.
    atTop = atBottom = true;
    ScrollInfo::Axis y = listView.getScrollInfo().y;
    y.min = y.max = y.position = 0;
    listView.setScrollY(y);
}

// ---- Process hooks ---------------------------------------------------------------

namespace {

// Rows find their columns through the list on top of this stack.
class ProcessStackEntry {
public:
    explicit ProcessStackEntry(ZRListBoxBase* list) { ZRListBoxLayout::processStack().push_back(list); }
    ~ProcessStackEntry() { pop(); }
    // Static so that onProcessAfterChildren can undo the plain push made in onProcess, where no
    // scoped object can span the two hooks.
    static void pop() {
        auto& stack = ZRListBoxLayout::processStack();
        if (!stack.empty()) stack.pop_back();
    }
};

} // namespace

void ZRListViewVirtualContainer::validateColumns() {
    if (columnLayout && !noLayoutOnResize) listView.validateColumnLayout();
}

void ZRListViewVirtualContainer::onProcess(const ProcessProps&) {
    // Popped in onProcessAfterChildren, once the rows are processed.
    ZRListBoxLayout::processStack().push_back(&listView);
    // Columns go first: processLayout compares the column layout version, so a change made here is
    // picked up in the same pass.
    validateColumns();
    processLayout();
}

void ZRListViewVirtualContainer::onProcessAfterChildren() {
    ProcessStackEntry::pop();
    drainScrollCorrection();
    const int64_t p = clampedScrollPos();
    // The scroll position can have moved while the rows were processed. Moving from 100 to 130
    // lowers translation by 30, so the rows go up by 30, and another pass is requested to fill the
    // edge. The range test is there because translation holds 32 bits.
    const int64_t d = p - layoutScrollPos;
    if (d != 0 && d >= INT32_MIN && d <= INT32_MAX) {
        translation -= int32_t(d);
        layoutScrollPos = p;
        if (!needsRelayout) scrolled();
    }
}

void ZRListViewVirtualContainer::onResized(qk::Vec2T<int>) {
    needsRelayout = true;
    // This path reaches processLayout without onProcess, so it needs its own stack entry for the
    // rows to find their columns.
    ProcessStackEntry entry(&listView);
    validateColumns();
    if (!noLayoutOnResize) processLayout();
}

LayoutInvalidation ZRListViewVirtualContainer::onInvalidateLayout(LayoutInvalidation level) {
    // Level 1 stands for a pure scroll pass; higher levels force the rows in hand to be measured
    // again.
    if (level > 1) needsRelayout = true;
    return ZRWidget::onInvalidateLayout(level);
}

// Corrections add up until a pass applies them together. A horizontal part makes the whole
// correction be refused, and nothing is stored.
bool ZRListViewVirtualContainer::onScrollCorrection(ZRWidget*, qk::Vec2T<int> delta) {
    if (delta.x != 0) return false;
    pendingScrollCorrection += delta.y;
    // The next pass applies it, even when nothing else changed.
    invalidateLayout(1);
    return true;
}

void ZRListViewVirtualContainer::drainScrollCorrection() {
    if (pendingScrollCorrection == 0) return;
    const int32_t c = pendingScrollCorrection;
    // Cleared before the early return, so a correction that is not wanted at the bottom is dropped
    // rather than applied later.
    pendingScrollCorrection = 0;
    if (layoutFromBottom && atBottom) return;
    ScrollInfo::Axis y = listView.getScrollInfo().y;
    // Position, layoutScrollPos and translation move together, so processLayout does not mistake
    // the correction for scrolling. A correction of 12 takes a position of 200 to 212 and a
    // translation of -50 to -62.
    y.position += c;
    listView.setScrollY(y);
    layoutScrollPos += c;
    translation -= c;
    if (!needsRelayout) scrolled();
}

// Adds to translation what layout leaves out: the overscroll and the alignment of short content.
// At position -20 with min 0 the rows shift down by 20. Content of 300 in a viewport of 500 shifts
// by 100 for Center and 200 for End. The test for at least 1 keeps an empty list out of the
// alignment.
qk::Vec2T<int> ZRListViewVirtualContainer::getChildTranslation() const {
    const ScrollInfo::Axis y = listView.getScrollInfo().y;
    int64_t over = 0;
    if (y.position < y.min)
        over = y.min - y.position;
    else if (y.position > y.max)
        over = y.max - y.position;
    int64_t ty = over + translation;
    const int v = viewportHeight();
    if (contentHeight >= 1 && contentHeight < v) {
        const AlignContent align = listView.getScrollAxisOptionsY().align;
        if (align == AlignContent::End)
            ty += v - contentHeight;
        else if (align == AlignContent::Center)
            ty += (v - contentHeight) / 2;
    }
    return {0, int(std::clamp<int64_t>(ty, INT_MIN, INT_MAX))};
}

PreferredSize ZRListViewVirtualContainer::onCalculatePreferredContentSize(SizeConstraints constraints) {
    // Measuring may reach the rows outside onProcess, so the list has to be on the stack here as
    // well.
    ProcessStackEntry entry(&listView);
    PreferredSize size = ZRWidget::onCalculatePreferredContentSize(constraints);
    if (columnLayout) {
        const ListColumns::SumPrefSize sum = listView.getSumColumnsPrefSize();
        size.minWidth = sum.min;
        size.prefWidth = sum.pref;
        // The maximum is at least 10000, so the container can grow wider than the columns ask for.
        size.maxWidth = std::max(sum.max, 10000);
    }
    return size;
}

// ---- Layout ----------------------------------------------------------------------

void ZRListViewVirtualContainer::processLayout() {
    ProcessingScope scope(processing);
    ItemSource* source = listView.getSource();
    const ItemIndex root = rootIndex();
    if (source == nullptr || !root.isValid() || !source->getIndexFirstChild(root).isValid()) {
        emptyForNoRows();
        listView.showDropTarget();
        return;
    }
    // Different columns can change row heights, so a new version forces the rows to be measured
    // again even when the scroll position stands still.
    if (listView.getColumnLayoutVersion() != seenLayoutVersion) {
        seenLayoutVersion = listView.getColumnLayoutVersion();
        needsRelayout = true;
    }
    // Must run before the position is read, otherwise the correction would show up in the scroll
    // distance below and be applied twice.
    drainScrollCorrection();
    const int64_t p = clampedScrollPos();
    const bool hasRows = firstRowWidget() != nullptr;
    if (hasRows && p == layoutScrollPos && !needsRelayout) return;
    const int v = viewportHeight();
    // translation is measured from the viewport top, so a height change by itself keeps the top
    // edge still. To hold the bottom edge instead, the difference is added: shrinking from 400 to
    // 300 moves the rows up by 100. The bottom is held when it alone sticks; when both edges stick
    // or neither does, layoutFromBottom decides.
    if (hasRows && v != lastViewportHeight) {
        const bool topStick = atTop && stickToTop;
        const bool bottomStick = atBottom && stickToBottom;
        const bool anchorBottom = (bottomStick && !topStick) ||
                                  (bottomStick && topStick && layoutFromBottom) ||
                                  (!bottomStick && !topStick && layoutFromBottom);
        if (anchorBottom) translation += v - lastViewportHeight;
    }
    const int h = hasRows ? bottomOf(lastRowWidget()) - firstRowWidget()->getRect().y : 0;
    makeWidgetDefaultsCurrent();
    const int64_t d = p - layoutScrollPos;
    // A jump longer than the stack of rows leaves nothing useful in view, so the rows are chosen
    // anew from the scroll position. With 900 pixels of rows in hand, a move of 900 still shifts
    // them and 901 refills.
    if (!hasRows || std::llabs(d) > h) {
        layoutFromScrollInfo();
        layoutFixEdges(d < 0 ? FillFrom::End : FillFrom::Start);
    } else if (needsRelayout) {
        // The rows are measured before translation changes, and the movement that measuring caused
        // is taken off together with the scroll distance.
        const int64_t u = layoutValidate();
        translation -= int32_t(d + u);
        layoutFixEdges(d + u < 0 ? FillFrom::End : FillFrom::Start);
    } else {
        translation -= int32_t(d);
        layoutFixEdges(d < 0 ? FillFrom::End : FillFrom::Start);
    }
    updateRowBoundary();
    updateScrollInfo();
    listView.updateScrollBars();
    const qk::EdgeInset pad = getScrollPadding();
    // Read again because updateScrollInfo has just replaced the range and the position. The
    // padding counts as part of the edge: with a top padding of 8, positions 0 to 8 are at the
    // top.
    const int64_t pos = clampedScrollPos();
    atTop = pad.top >= pos;
    atBottom = pos >= listView.getScrollInfo().y.max - pad.bottom;
    needsRelayout = false;
    lastViewportHeight = v;
    listView.showDropTarget();
}

// Chooses rows for a scroll position with no rows to go by, using the average height as the
// estimate. If the window reaches an edge of the content the fill starts from that edge, where the
// row number is certain; in between, the row is computed by division.
void ZRListViewVirtualContainer::layoutFromScrollInfo() {
    const qk::EdgeInset pad = getScrollPadding();
    const int64_t p = clampedScrollPos();
    // t is the position without the top padding and m its largest value. The part that lies inside
    // a padding goes to o and the rest to top. With padding 10 and position 4, t and o are -6 and
    // top is 0, so row 0 ends up at y 6.
    const int64_t t = p - pad.top;
    const int64_t m = listView.getScrollInfo().y.max - pad.top - pad.bottom;
    int64_t o = 0, top = 0;
    if (t < 1) {
        o = t;
    } else {
        o = t < m ? 0 : t - m;
        top = std::min(t, m);
    }
    const int n = rowCount();
    const int v = viewportHeight();
    const int c = cacheExtentPx;
    // Held at 1 or more because the average is 0 before the first measurement, and it is used as a
    // divisor.
    const double a = std::max(avgRowHeight, 1.0);
    // The window w0 to w1 is the viewport plus the cache on both sides, and e is the estimated end
    // of the rows.
    int64_t w0 = top - c;
    const int64_t w1 = top + v + c;
    const int64_t e = m + v;
    const bool notAtTop = t >= 1;
    if (w1 >= e && std::min(w0, m - c) <= 0) {
        fillFromStart(0, 0, 0, e, o, top);
    } else if (w1 >= e) {
        w0 = std::min(w0, m - c);
        if (notAtTop)
            fillFromEnd(n - 1, 0, false, w0, e, o, top);
        else
            fillFromStart(int(std::max<int64_t>(0, int64_t(std::floor(double(w0) / a)))), 0, w0, e, o, top);
    } else if (w0 <= 0) {
        fillFromStart(0, 0, 0, std::min(std::max<int64_t>(v + c, w1), e), o, top);
    } else {
        // The fraction keeps the position inside the row. With an average of 25 and w0 at 1010, fq
        // is 40.4: row 40 comes first, with 0.4 of it above the window start. The row number is
        // capped at the last row, since an estimate can run past the end.
        const double fq = double(w0) / a;
        const double lq = double(w1) / a;
        const int first = int(std::min<double>(std::floor(fq), n - 1));
        const int last = int(std::min<double>(std::floor(lq), n - 1));
        // Rows next to the starting edge are placed exactly and the estimation error gathers at
        // the other one, so a list at its end or laid out from the bottom is filled upwards.
        const bool fromEnd = notAtTop && (t >= m || layoutFromBottom);
        if (fromEnd)
            fillFromEnd(last, lq - std::floor(lq), true, w0, w1, o, top);
        else
            fillFromStart(first, -(fq - std::floor(fq)), w0, w1, o, top);
    }
}

// Stacks rows downwards from y 0, walking the source and the rows in hand side by side so that
// widgets with a matching index are kept. Screen positions come last, through translation, because
// the offset of the first row depends on its real height.
void ZRListViewVirtualContainer::fillFromStart(int firstRow, double fraction, int64_t w0, int64_t windowEnd,
                                               int64_t o, int64_t t) {
    ItemSource* source = listView.getSource();
    while (ZRVirtualListRow* r = firstRowWidget()) {
        if (r->itemIndex.row >= firstRow) break;
        giveBack(r);
    }
    // Rows wholly past the window go back first, so a jump reuses them
    // instead of holding old and new rows at once.
    const int64_t span = int64_t(std::ceil(double(windowEnd - w0) / std::max(avgRowHeight, 1.0))) + 1;
    while (ZRVirtualListRow* r = lastRowWidget()) {
        if (r->itemIndex.row <= firstRow + span) break;
        giveBack(r);
    }
    ZRVirtualListRow* cursor = firstRowWidget();
    ItemIndex item = source->getIndexChild(firstRow, rootIndex());
    int64_t sum = 0;
    int64_t limit = windowEnd - w0;
    int64_t a = 0;
    bool placedFirst = false;
    // The first row is placed whatever the window size, because its extent is needed to turn the
    // fraction into pixels.
    while (item.isValid() && (!placedFirst || sum < limit)) {
        ZRVirtualListRow* row = nullptr;
        while (cursor != nullptr && cursor->itemIndex.row < item.row) {
            ZRVirtualListRow* stale = cursor;
            cursor = nextRow(cursor);
            giveBack(stale);
        }
        // The whole index is compared, not just the row number, so a widget is kept only for the
        // very item it shows.
        if (cursor != nullptr && cursor->itemIndex == item) {
            row = cursor;
            cursor = nextRow(cursor);
        } else {
            row = newRow(item, cursor);
        }
        const RowExtent ext = measureRow(row);
        placeRow(row, int(sum), ext.height);
        sum += ext.extent;
        if (!placedFirst) {
            placedFirst = true;
            a = roundHalfAway(fraction * ext.extent);
            // a is zero or negative, so the part of the first row above the window must be filled
            // in addition: a window of 600 with a at -10 needs 610 pixels of rows.
            limit = windowEnd - w0 - a;
        }
        item = source->getIndexNext(item);
    }
    while (cursor != nullptr) {
        ZRVirtualListRow* stale = cursor;
        cursor = nextRow(cursor);
        giveBack(stale);
    }
    // Puts the window start at its distance from the scroll position, then shifts by the hidden
    // part of the first row and the padding offset. With w0 1010, t 1110, a -10 and o 0 the result
    // is -110.
    translation = placedFirst ? int32_t(a - o + w0 - t) : 0;
}

// Mirror of fillFromStart, stacking upwards from the window length. Rows can end at negative y,
// which is fine because translation absorbs it.
void ZRListViewVirtualContainer::fillFromEnd(int lastRow, double fraction, bool fractional, int64_t w0,
                                             int64_t windowEnd, int64_t o, int64_t t) {
    ItemSource* source = listView.getSource();
    while (ZRVirtualListRow* r = lastRowWidget()) {
        if (r->itemIndex.row <= lastRow) break;
        giveBack(r);
    }
    const int64_t span = int64_t(std::ceil(double(windowEnd - w0) / std::max(avgRowHeight, 1.0))) + 1;
    while (ZRVirtualListRow* r = firstRowWidget()) {
        if (r->itemIndex.row >= lastRow - span) break;
        giveBack(r);
    }
    ZRVirtualListRow* cursor = lastRowWidget();
    ItemIndex item = source->getIndexChild(lastRow, rootIndex());
    int64_t runningTop = windowEnd - w0;
    int64_t limit = 0;
    int lowestExtent = 0;
    int64_t s = 0;
    bool placedLowest = false;
    while (item.isValid() && (!placedLowest || runningTop > limit)) {
        ZRVirtualListRow* row = nullptr;
        while (cursor != nullptr && cursor->itemIndex.row > item.row) {
            ZRVirtualListRow* stale = cursor;
            cursor = prevRow(cursor);
            giveBack(stale);
        }
        if (cursor != nullptr && cursor->itemIndex == item) {
            row = cursor;
            cursor = prevRow(cursor);
        } else {
            // Going upwards, the new row belongs right behind the cursor. Without a cursor the
            // children left are those already placed below it, so it goes in front of them.
            row = newRow(item, cursor != nullptr ? nextRow(cursor) : firstRowWidget());
        }
        const RowExtent ext = measureRow(row);
        runningTop -= ext.extent;
        placeRow(row, int(runningTop), ext.height);
        if (!placedLowest) {
            placedLowest = true;
            lowestExtent = ext.extent;
            // s is the part of the lowest row inside the window. A fraction of 0.2 and an extent
            // of 25 give 5, so filling goes on until the top reaches -20, making up for the 20
            // pixels that hang out below. Without a fraction the height is used, so the last row
            // ends flush at the window end with no spacing after it.
            s = fractional ? roundHalfAway(fraction * ext.extent) : ext.height;
            limit = s - ext.extent;
        }
        item = source->getIndexPrev(item);
    }
    while (cursor != nullptr) {
        ZRVirtualListRow* stale = cursor;
        cursor = prevRow(cursor);
        giveBack(stale);
    }
    translation = placedLowest ? int32_t(lowestExtent - s - o + w0 - t) : 0;
}

// Closes a gap below the last source row by moving the rows down. With a bottom of 480, no
// padding, translation -100 and a viewport of 400, the row ends at 380 and translation becomes
// -80. While more rows follow in the source, a gap is left for fillEnd.
void ZRListViewVirtualContainer::fixEdgeRuleBottom() {
    ZRVirtualListRow* last = lastRowWidget();
    if (last == nullptr || last->itemIndex.row != rowCount() - 1) return;
    const int v = viewportHeight();
    const int bottom = bottomOf(last) + getScrollPadding().bottom;
    if (bottom + translation < v) translation = v - bottom;
}

// Keeps row 0 from sitting below the top padding. For content shorter than the viewport this
// undoes the bottom rule, and getChildTranslation applies the alignment later.
void ZRListViewVirtualContainer::fixEdgeRuleTop() {
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr || first->itemIndex.row != 0) return;
    const int padTop = getScrollPadding().top;
    if (first->getRect().y + translation > padTop) translation = padTop - first->getRect().y;
}

void ZRListViewVirtualContainer::fillEnd() {
    ItemSource* source = listView.getSource();
    const int limit = viewportHeight() + cacheExtentPx;
    for (ZRVirtualListRow* last = lastRowWidget(); last != nullptr; last = lastRowWidget()) {
        // Measured with spacing, since the next row would start there. The loop ends at the cache
        // limit or when the source has no next sibling.
        if (last->getRect().y + extentOf(last) + translation >= limit) break;
        const ItemIndex next = source->getIndexNext(last->itemIndex);
        if (!next.isValid()) break;
        ZRVirtualListRow* row = newRow(next, nullptr);
        const RowExtent ext = measureRow(row);
        placeRow(row, last->getRect().y + extentOf(last), ext.height);
    }
}

void ZRListViewVirtualContainer::fillStart() {
    ItemSource* source = listView.getSource();
    for (ZRVirtualListRow* first = firstRowWidget(); first != nullptr; first = firstRowWidget()) {
        if (first->getRect().y + translation <= -cacheExtentPx) break;
        const ItemIndex prev = source->getIndexPrev(first->itemIndex);
        if (!prev.isValid()) break;
        ZRVirtualListRow* row = newRow(prev, first);
        const RowExtent ext = measureRow(row);
        // New rows go to smaller y values, below zero if need be, so the rows already placed and
        // translation can stay: above a row at 0, an extent of 24 gives -24.
        placeRow(row, first->getRect().y - ext.extent, ext.height);
    }
}

void ZRListViewVirtualContainer::trimEdges(bool beforeFill) {
    const int v = viewportHeight();
    const int c = cacheExtentPx;
    // Before the bottom is filled, a short bottom says nothing about the end
    // of the content.
    const int g = beforeFill ? 0 : std::min(0, bottomOf(lastRowWidget()) + translation - v);
    // The last remaining row is kept even when it is outside the window, because the fills and the
    // scroll computation need it as an anchor.
    while (firstRowWidget() != lastRowWidget()) {
        ZRVirtualListRow* first = firstRowWidget();
        if (first->getRect().y + translation + extentOf(first) >= g - c) break;
        giveBack(first);
    }
    while (firstRowWidget() != lastRowWidget()) {
        ZRVirtualListRow* last = lastRowWidget();
        const int firstTop = firstRowWidget()->getRect().y + translation;
        // If the first row starts below the viewport top, the limit moves down by that gap.
        if (last->getRect().y + translation <= v + std::max(0, firstTop) + c) break;
        giveBack(last);
    }
}

void ZRListViewVirtualContainer::layoutFixEdges(FillFrom from) {
    if (firstRowWidget() == nullptr) {
        translation = 0;
        return;
    }
    // The bottom rule first so that the top wins when both apply.
    auto fixEdges = [this] {
        fixEdgeRuleBottom();
        fixEdgeRuleTop();
    };
    fixEdges();
    // Rows that left the window go back before new ones are made, so the
    // pool hands them out again.
    trimEdges(true);
    // The edge being scrolled towards is filled last. The rules run after each fill, because a
    // fill may bring in row 0 or the last source row, and only then do they apply.
    if (from == FillFrom::End) {
        fillEnd();
        fixEdges();
        fillStart();
        fixEdges();
    } else {
        fillStart();
        fixEdges();
        fillEnd();
        fixEdges();
    }
    // The fixes may have moved translation since the first trim, so rows can lie outside the
    // window again.
    trimEdges(false);
}

// Measures the rows in hand again and restacks them from the unchanged top of the first row, so
// growth pushes later rows down. The result is what the caller must take off translation: a scroll
// change caused by measuring, plus the growth of the stack when the view is held at the bottom. A
// last row growing by 20 there gives 20, and its bottom edge stays where it was.
int ZRListViewVirtualContainer::layoutValidate() {
    const int64_t before = clampedScrollPos();
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) return 0;
    const int oldBottom = bottomOf(lastRowWidget());
    int y = first->getRect().y;
    for (ZRVirtualListRow* r = first; r != nullptr; r = nextRow(r)) {
        const RowExtent ext = measureRow(r);
        placeRow(r, y, ext.height);
        y += ext.extent;
    }
    int64_t u = clampedScrollPos() - before;
    if (layoutFromBottom && atBottom) u += bottomOf(lastRowWidget()) - oldBottom;
    return int(u);
}

int ZRListViewVirtualContainer::calcVisibleOffsetFromFirst() const {
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) return 0;
    // How far the rows reach above the viewport top, limited to the cache. With a cache of 100, a
    // first row at -40 gives 40, one at -130 gives 100 and one at 5 gives 0.
    const int x = -(translation + first->getRect().y);
    return std::clamp(x, 0, cacheExtentPx);
}

// Averages the extents over the window, counting a row that sticks out by the share that is
// inside. This keeps the average, and with it the scroll range, from jumping as a tall row enters
// or leaves.
void ZRListViewVirtualContainer::calcAvgRowHeight() {
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) {
        rowsMeasured = avgRowHeight = 0;
        return;
    }
    ZRVirtualListRow* last = lastRowWidget();
    const double a = first->getRect().y;
    const double b = extentOf(first);
    const double c = last->getRect().y + extentOf(last);
    const double d = extentOf(last);
    const double n = getRowWidgetCount();
    const qk::EdgeInset pad = getScrollPadding();
    const int v = viewportHeight();
    const int cache = cacheExtentPx;
    // g is negative by the amount the first row reaches beyond the cache above, and o is positive
    // by the amount the last row reaches beyond it below. Padding that shows at an edge is taken
    // into account first.
    double g = a + translation + calcVisibleOffsetFromFirst();
    double o = c + translation - v - cache;
    if (g > 0) {
        const double take = std::min<double>(pad.top, g);
        g -= take;
        o -= take;
    } else if (o <= -cache - 1) {
        const double add = std::min<double>(pad.bottom, -o - cache);
        g += add;
        o += add;
    }
    double height = c - a;
    double count = n;
    if (b > 0 && g < 0) {
        // A first row of 40 with 30 outside brings 10 pixels and a quarter of a row. The extent
        // must be positive for this division, which rules out Gone rows.
        height = g + (c - a);
        count = n + g / b;
    }
    if (d > 0 && o > 0) {
        height -= o;
        count -= o / d;
    }
    if (count > 0.00001 && height > 0) {
        rowsMeasured = count;
        avgRowHeight = height / count;
    } else {
        // Falls back to the plain mean of the rows in hand when the clipped part leaves no usable
        // count or height. n is at least 1 here.
        rowsMeasured = n;
        avgRowHeight = (c - a) / n;
    }
}

// Tells whether an end of the content is in hand and within the cache, in which case the scroll
// position can be computed from it exactly instead of estimated. The final source row is measured
// without spacing, because none follows it.
ZRListViewVirtualContainer::Overhang ZRListViewVirtualContainer::getOverhang() const {
    Overhang h;
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) return h;
    ZRVirtualListRow* last = lastRowWidget();
    const int n = rowCount();
    h.first = {first->getRect().y, extentOf(first), first->getRect().h};
    h.last = {last->getRect().y, extentOf(last), last->getRect().h};
    h.topEdge = calcVisibleOffsetFromFirst() + h.first.position + translation;
    const bool lastIsLast = last->itemIndex.row == n - 1;
    h.bottomEdge = int64_t(h.last.position) + translation + (lastIsLast ? h.last.height : h.last.extent) -
                   viewportHeight() - cacheExtentPx;
    h.firstAtTop = first->itemIndex.row == 0 && h.topEdge >= 0;
    h.lastAtBottom = lastIsLast && h.bottomEdge <= 0;
    return h;
}

void ZRListViewVirtualContainer::updateScrollInfo() {
    ScrollInfo::Axis y = listView.getScrollInfo().y;
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) {
        contentHeight = layoutScrollPos = 0;
        avgRowHeight = rowsMeasured = 0;
        translation = 0;
        y.min = y.max = y.position = 0;
        listView.setScrollY(y);
        return;
    }
    // Taken before the range is replaced, so that a running overscroll keeps its distance from the
    // edge under the new range.
    int64_t overscroll = 0;
    if (y.position < y.min)
        overscroll = y.position - y.min;
    else if (y.position > y.max)
        overscroll = y.position - y.max;
    const Overhang h = getOverhang();
    calcAvgRowHeight();
    const qk::EdgeInset pad = getScrollPadding();
    const int v = viewportHeight();
    // The average contains one spacing per row but the last row has none after it, so one is taken
    // off. 1000 rows averaging 24 with spacing 4 and no padding give 23996.
    contentHeight = roundHalfAway(rowCount() * avgRowHeight + pad.top + pad.bottom - rowSpacing());
    y.min = 0;
    y.max = contentHeight - v;
    // Content that fits has nothing to scroll, and position and layoutScrollPos go to zero
    // together.
    if (y.max <= 0) {
        y.max = y.position = 0;
        layoutScrollPos = 0;
        listView.setScrollY(y);
        return;
    }
    ZRVirtualListRow* last = lastRowWidget();
    // With both ends in hand, a last row that ends inside the viewport makes the position count
    // from the bottom, so that the end of the list matches the end of the range.
    const bool lastInside = h.lastAtBottom && bottomOf(last) + translation <= v;
    int64_t s = 0;
    if (h.firstAtTop && !lastInside) {
        // Exact distance from the top: row 0 at screen position -30 with a padding of 10 gives 40.
        s = pad.top - (first->getRect().y + translation);
    } else if (h.lastAtBottom) {
        // Exact distance from the end: a last row reaching 20 below the viewport gives a position
        // 20 short of the maximum, less the bottom padding.
        s = y.max - pad.bottom - (int64_t(bottomOf(last)) + translation - v);
    } else {
        const int visibleOffset = calcVisibleOffsetFromFirst();
        const int ext = extentOf(first);
        // f is the share of the first row beyond the cache. With the row top at -130, a cache of
        // 100 and an extent of 40 it is 0.75. For row 40 and an average of 24 that gives 978, and
        // the visible offset of 100 brings it to 1078 before padding.
        const double f = ext > 0 ? double(-translation - visibleOffset - first->getRect().y) / ext : 0.0;
        s = roundHalfAway((first->itemIndex.row + f) * avgRowHeight) + pad.top + visibleOffset;
    }
    s = std::clamp<int64_t>(s, 0, y.max);
    // The list gets the overscroll back, while layoutScrollPos stays clamped because processLayout
    // compares it with the clamped position. Storing both keeps a changed estimate from looking
    // like scrolling in the next pass.
    y.position = s + overscroll;
    layoutScrollPos = s;
    listView.setScrollY(y);
}

// ---- Source changes --------------------------------------------------------------

void ZRListViewVirtualContainer::updateRowIndex(ZRVirtualListRow* row, const ItemIndex& index) {
    // The list is told only about real changes, so renumbering an unaffected row costs one
    // comparison.
    if (row->itemIndex == index) return;
    row->itemIndex = index;
    listView.updateItemRowWidget(ItemSource::IndexChanged, index, row);
}

// Steps through widgets and source siblings in parallel, so the rows must be a gapless run
// starting at firstRow. stop is exclusive and may be null, and the walk ends with the shorter
// side.
void ZRListViewVirtualContainer::reindexFrom(ZRVirtualListRow* from, ZRVirtualListRow* stop, int firstRow) {
    ItemSource* source = listView.getSource();
    ItemIndex item = source->getIndexChild(firstRow, rootIndex());
    for (ZRVirtualListRow* r = from; r != nullptr && r != stop && item.isValid(); r = nextRow(r)) {
        updateRowIndex(r, item);
        item = source->getIndexNext(item);
    }
}

// Reuses the heights already placed, without measuring; a changed height is picked up by the
// relayout that follows.
void ZRListViewVirtualContainer::restackFrom(ZRVirtualListRow* from, int y) {
    for (ZRVirtualListRow* r = from; r != nullptr; r = nextRow(r)) {
        placeRow(r, y, r->getRect().h);
        y += extentOf(r);
    }
}

// Expects firstRowIdx to hold the number from before the removal, and brings both bounds up to
// date itself. The screen positions of the old edges are noted first, because the rows that define
// them may be among those removed.
void ZRListViewVirtualContainer::updateRemove(const RowRemoval& removals, UpdateAlign align, bool restack) {
    ZRVirtualListRow* first = firstRowWidget();
    if (first == nullptr) return;
    const int oldScreenTop = first->getRect().y + translation;
    const int oldScreenBottom = bottomOf(lastRowWidget()) + translation;
    const int oldFirstY = first->getRect().y;
    // Row numbers of the ranges are those before the removal: decide on
    // every row in hand first, then renumber the survivors.
    std::vector<ZRVirtualListRow*> doomed;
    int row = firstRowIdx;
    for (ZRVirtualListRow* r = first; r != nullptr; r = nextRow(r), ++row)
        if (removals.containsRow(row)) doomed.push_back(r);
    int removedBefore = 0;
    for (const RowRange& range : removals.ranges)
        if (range.first < firstRowIdx)
            removedBefore += std::min(range.last, firstRowIdx - 1) - range.first + 1;
    const int survivors = getRowWidgetCount() - int(doomed.size());
    if (survivors == 0) {
        removeAllRowWidgets();
        firstRowIdx = lastRowIdx = -1;
        return;
    }
    for (ZRVirtualListRow* r : doomed)
        giveBack(r);
    firstRowIdx -= removedBefore;
    lastRowIdx = firstRowIdx + survivors - 1;
    if (restack) {
        restackFrom(firstRowWidget(), oldFirstY);
        reindexFrom(firstRowWidget(), nullptr, firstRowIdx);
    }
    // For a sticking edge, the outermost survivor takes over the screen position of the old one.
    // With Keep, translation is not touched.
    if (align == UpdateAlign::Start)
        translation = oldScreenTop - firstRowWidget()->getRect().y;
    else if (align == UpdateAlign::End)
        translation = oldScreenBottom - bottomOf(lastRowWidget());
}

namespace {

// Whether a row number after the insertion is one of the inserted rows.
bool isInsertedRow(const RowInsertion& insertions, int row) {
    // Entries carry row numbers that leave out the insertions before them, and shift makes up for
    // that. Entries of 3 rows at 2 and 1 row at 5 mark rows 2 to 4 and row 8. The early exit needs
    // the entries in ascending order.
    int shift = 0;
    for (const RowAndCount& e : insertions.entries) {
        const int start = e.row + shift;
        if (row < start) return false;
        if (row < start + e.count) return true;
        shift += e.count;
    }
    return false;
}

} // namespace

// Builds the rows anew from the edge the list sticks to, so that inserted rows appear there
// instead of being scrolled out of view. Items that are not inserted take the next widget in hand,
// which relies on the rows in hand starting at that edge. At least one row must be in hand.
void ZRListViewVirtualContainer::rebuildFromEdge(const RowInsertion& insertions, bool fromEnd) {
    ItemSource* source = listView.getSource();
    // Covers the viewport with the cache on both sides; the layout pass that follows trims what is
    // too much.
    const int limit = viewportHeight() + 2 * cacheExtentPx;
    const int n = rowCount();
    if (!fromEnd) {
        const int screenTop = firstRowWidget()->getRect().y + translation;
        ZRVirtualListRow* cursor = firstRowWidget();
        ItemIndex item = source->getIndexChild(0, rootIndex());
        int sum = 0;
        while (item.isValid() && sum < limit) {
            ZRVirtualListRow* row = nullptr;
            if (isInsertedRow(insertions, item.row) || cursor == nullptr) {
                row = newRow(item, cursor);
            } else {
                row = cursor;
                cursor = nextRow(cursor);
                updateRowIndex(row, item);
            }
            const RowExtent ext = measureRow(row);
            placeRow(row, sum, ext.height);
            sum += ext.extent;
            item = source->getIndexNext(item);
        }
        while (cursor != nullptr) {
            ZRVirtualListRow* stale = cursor;
            cursor = nextRow(cursor);
            giveBack(stale);
        }
        // The new first row sits at y 0, so the old screen top is the translation that keeps the
        // edge in place.
        translation = screenTop;
        return;
    }
    const int screenBottom = bottomOf(lastRowWidget()) + translation;
    ZRVirtualListRow* cursor = lastRowWidget();
    ItemIndex item = source->getIndexChild(n - 1, rootIndex());
    int top = 0;
    int sum = 0;
    while (item.isValid() && sum < limit) {
        ZRVirtualListRow* row = nullptr;
        if (isInsertedRow(insertions, item.row) || cursor == nullptr) {
            row = newRow(item, cursor != nullptr ? nextRow(cursor) : firstRowWidget());
        } else {
            row = cursor;
            cursor = prevRow(cursor);
            updateRowIndex(row, item);
        }
        const RowExtent ext = measureRow(row);
        // Stacks upwards from 0 into negative y, and the old screen bottom is restored at the end.
        top -= ext.extent;
        placeRow(row, top, ext.height);
        sum += ext.extent;
        item = source->getIndexPrev(item);
    }
    while (cursor != nullptr) {
        ZRVirtualListRow* stale = cursor;
        cursor = prevRow(cursor);
        giveBack(stale);
    }
    translation = screenBottom - bottomOf(lastRowWidget());
}

void ZRListViewVirtualContainer::updateInsert(const RowInsertion& insertions) {
    ItemSource* source = listView.getSource();
    // Rows at or above the first row in view grow upwards so that the rows
    // in view keep their places; rows further down push the rest down.
    ZRVirtualListRow* inView = firstRowInView();
    const int inViewRow = inView != nullptr ? inView->itemIndex.row : firstRowIdx;
    int shift = 0;
    for (const RowAndCount& e : insertions.entries) {
        const int at = e.row + shift;
        if (at < firstRowIdx || (at == firstRowIdx && at <= inViewRow)) {
            if (at <= firstRowIdx) {
                // Wholly above the rows in hand: they only move down in number.
                firstRowIdx += e.count;
                lastRowIdx += e.count;
                shift += e.count;
                continue;
            }
        }
        // Rows inserted behind the last one in hand need no widget yet, and later entries lie
        // further down still.
        if (at > lastRowIdx) break;
        // The lookup goes by child position and firstRowIdx, which is why the bounds are kept
        // current for each entry.
        ZRVirtualListRow* anchorRow = getRowWidget(at);
        ItemIndex item = source->getIndexChild(at, rootIndex());
        if (at <= inViewRow) {
            // Stack the new rows above the anchor and move the rows before
            // it up by the same amount.
            int added = 0;
            std::vector<ZRVirtualListRow*> made;
            for (int k = 0; k < e.count && item.isValid(); ++k) {
                made.push_back(newRow(item, anchorRow));
                item = source->getIndexNext(item);
            }
            // The total has to be known first, because the topmost new row starts that far above
            // the anchor.
            for (ZRVirtualListRow* r : made)
                added += measureRow(r).extent;
            int y = anchorRow->getRect().y - added;
            for (ZRVirtualListRow* r = prevRow(made.front()); r != nullptr; r = prevRow(r))
                placeRow(r, r->getRect().y - added, r->getRect().h);
            for (ZRVirtualListRow* r : made) {
                const RowExtent ext = measureRow(r);
                placeRow(r, y, ext.height);
                y += ext.extent;
            }
            lastRowIdx += e.count;
        } else {
            int y = anchorRow->getRect().y;
            bool cut = false;
            for (int k = 0; k < e.count && item.isValid(); ++k) {
                ZRVirtualListRow* r = newRow(item, anchorRow);
                const RowExtent ext = measureRow(r);
                placeRow(r, y, ext.height);
                y += ext.extent;
                item = source->getIndexNext(item);
                // Once a new row reaches the end of the cache below the viewport, the rows behind
                // it would lie outside, so they are given back and the rest of the entry is not
                // built.
                if (y - rowSpacing() + translation >= viewportHeight() + cacheExtentPx) {
                    while (lastRowWidget() != r)
                        giveBack(lastRowWidget());
                    lastRowIdx = at + k;
                    cut = true;
                    break;
                }
            }
            if (cut) return;
            restackFrom(anchorRow, y);
            lastRowIdx += e.count;
        }
        shift += e.count;
    }
    reindexFrom(firstRowWidget(), nullptr, firstRowIdx);
}

void ZRListViewVirtualContainer::updateChanged(const RowDataChange& changes) {
    for (const RowRange& range : changes.ranges) {
        // Only rows in hand have a widget to refresh: a change of rows 0 to 100 with 40 to 55 in
        // hand updates 16 widgets.
        const int from = std::max(range.first, firstRowIdx);
        const int to = std::min(range.last, lastRowIdx);
        for (int i = from; i <= to && firstRowIdx >= 0; ++i)
            if (ZRVirtualListRow* r = getRowWidget(i))
                listView.updateRowWidget(r, r->itemIndex, ItemSource::DataChanged);
    }
}

// Pending mutations go as well, since their row numbers refer to rows that are being thrown away.
// updateRowBoundary runs after the removal so that it finds no rows and resets the bounds and the
// average.
void ZRListViewVirtualContainer::clearAll() {
    removeAllRowWidgets();
    mutations.clear();
    ScrollInfo::Axis y = listView.getScrollInfo().y;
    y.min = y.max = y.position = 0;
    listView.setScrollY(y);
    contentHeight = 0;
    layoutScrollPos = 0;
    updateRowBoundary();
    needsRelayout = true;
}

void ZRListViewVirtualContainer::processListMutations() {
    ProcessingScope scope(processing);
    if (mutations.fullReset || listView.getSource() == nullptr) {
        clearAll();
        return;
    }
    // Without rows in hand there is nothing to patch, so the mutations are dropped and the rows
    // are laid out from the source as it is now.
    if (firstRowWidget() == nullptr) {
        mutations.clear();
        const ItemIndex root = rootIndex();
        if (root.isValid() && listView.getSource()->getHasChildren(root)) {
            // Read before processLayout, which overwrites atTop and atBottom.
            const UpdateAlign align = getUpdateAlign();
            needsRelayout = true;
            processLayout();
            // The end position is known only after rows have been measured. The first pass sets
            // the range, then the position goes to its maximum and a second pass lays out the rows
            // there.
            if (align == UpdateAlign::End) {
                ScrollInfo::Axis y = listView.getScrollInfo().y;
                if (y.max > 0) {
                    y.position = y.max;
                    listView.setScrollY(y);
                }
                processLayout();
            }
            needsRelayout = true;
            invalidateLayout(2);
        }
        return;
    }
    if (mutations.empty()) return;
    mutations.prepare();
    const UpdateAlign align = getUpdateAlign();
    // Removals go first, because updateInsert compares its row numbers with bounds that
    // updateRemove has already lowered.
    if (!mutations.removals.empty()) updateRemove(mutations.removals, align, mutations.insertions.empty());
    if (firstRowWidget() != nullptr && !mutations.insertions.empty()) {
        makeWidgetDefaultsCurrent();
        if (align == UpdateAlign::Keep)
            updateInsert(mutations.insertions);
        else
            rebuildFromEdge(mutations.insertions, align == UpdateAlign::End);
    }
    if (firstRowWidget() != nullptr) {
        // The bounds must match the children before updateChanged, which looks rows up by number.
        updateRowBoundary();
        if (!mutations.dataChanges.empty()) updateChanged(mutations.dataChanges);
        mutations.clear();
        needsRelayout = true;
        processLayout();
        invalidateLayout(2);
        return;
    }
    mutations.clear();
    // The removals took the last row in hand, so the bounds and the average are reset before the
    // pass refills from the scroll position or finds the list empty.
    updateRowBoundary();
    needsRelayout = true;
    processLayout();
    invalidateLayout(2);
}

} // namespace zr
