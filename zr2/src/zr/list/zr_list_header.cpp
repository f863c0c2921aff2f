/*
 * Keeps one button per column of a list box and places the buttons over the columns of the rows.
 * Changes only set flags or invalidate the layout; a later layout or measuring pass creates,
 * renames or removes buttons, and the layout pass positions them from the shared column data.
 * Child order equals column order, which the sort indicator relies on. Column positions are in row
 * content space, so layout, measuring and painting all need offsetX, the header's own origin in
 * that space. Arrow keys move the focus between the buttons and wrap at the ends.
 */
#include "zr/list/zr_list_header.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/list/list_column_rule.h"
#include "zr/list/zr_column_button.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_row.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>

namespace zr {

namespace {

constexpr Gravity kLeftTopBottom = Gravity(1 | 4 | 8);

// Keeps a size valid for the uint16_t fields of SizeConstraints. Padding wider than the header can
// give -5, which a bare cast would turn into 65531; here it becomes 0, and 40000 becomes 30000.
int clampSize(int v) {
    return std::clamp(v, 0, 30000);
}

bool canTakeFocus(const ZRWidget* w) {
    return w->isFocusable() && w->isVisibleCombined() && w->isEnabledCombined();
}

// Null for other widgets and for buttons that are hidden, disabled or not focusable, so the search
// loops below simply step over them.
ZRColumnButton* focusableButton(ZRWidget* w) {
    auto* b = typedCast<ZRColumnButton>(w);
    return b != nullptr && canTakeFocus(b) ? b : nullptr;
}

} // namespace

// The header is a field of the list box, which is still under construction at this point, so the
// reference may be stored but not used yet.
ZRListHeader::ZRListHeader(ZRListBoxBase& box) : listBox(box) {}

ZRListHeader::~ZRListHeader() = default;

// Returns a button that is not in the tree yet; updateColumnWidgets sets its text and gravity and
// adds it.
ZRWidget* ZRListHeader::createColumnHeaderButton(const ListColumn&, int index) {
    auto* button = new ZRColumnButton();
    button->setSqueezable(true);
    button->setID(ZRColumnButton::kColumnButtonId);
    button->setColumnIndex(index);
    button->setTextAlign(TextAlign::Left);
    // Only the button of column 0 is left open to key focus; going on from there is up to
    // keyFocusNextButton and keyFocusPrevButton.
    if (index >= 1) button->setNoKeyFocus(true);
    return button;
}

// ---- Sort indicator ---------------------------------------------------------------

void ZRListHeader::setSortIndicator(int column, ColumnSort direction) {
    // Every way of saying "no indicator" is reduced to column -1 with Ascending, so that (3, None)
    // and (-1, Descending) compare equal below and clearing twice does nothing.
    const bool none = direction == ColumnSort::None || column < 0;
    const int targetColumn = none ? -1 : column;
    const ColumnSort targetDirection = none ? ColumnSort::Ascending : direction;
    if (targetColumn == sortIndicatorColumn && targetDirection == sortIndicatorDirection) return;
    const int count = getChildCount();
    // The old button is cleared only when the indicator moves to another column or goes away; a
    // new direction on the same column is set directly. The checks against count are needed
    // because the buttons may not have been built yet.
    if (sortIndicatorColumn >= 0 && sortIndicatorColumn < count && sortIndicatorColumn != targetColumn)
        if (auto* b = typedCast<ZRColumnButton>(getChild(sortIndicatorColumn));
            b != nullptr && b->getSortDirection() != ColumnSort::None)
            b->setSortDirection(ColumnSort::None);
    if (!none && targetColumn < count)
        if (auto* b = typedCast<ZRColumnButton>(getChild(targetColumn))) b->setSortDirection(targetDirection);
    sortIndicatorColumn = targetColumn;
    sortIndicatorDirection = targetDirection;
}

void ZRListHeader::resetHeader() {
    // With both flags set and no buttons left, a reset is already pending, so repeated calls cost
    // no further invalidation.
    if ((headerFlags & (kDirty | kRefresh)) == (kDirty | kRefresh) && getChildCount() == 0) return;
    headerFlags |= kDirty | kRefresh;
    deleteAllChildren();
    invalidateLayout(3);
}

// ---- Spacing ------------------------------------------------------------------------

int ZRListHeader::calculateSpacing() const {
    // A CSS gap wins and is returned as it is. Only the skin's spacing is multiplied by the UI
    // scale: 6 at a scale of 1.5 gives 9. Without a style context the default root style supplies
    // the base value.
    const int css = cssColumnGapPx();
    if (css != kUnset) return css;
    const css::StyleContext* context = getStyleContext();
    const int base = context != nullptr ? context->rootStyle.spacing : css::RootStyle().spacing;
    return roundPx(double(base) * double(uiScale));
}

// The value is resolved on first use and cached; kUnset in the field means that it still has to be
// worked out.
int ZRListHeader::getCalculatedSpacing() {
    if (spacing == kUnset) spacing = calculateSpacing();
    return spacing;
}

void ZRListHeader::setSpacing(int value) {
    if (value == kUnset) {
        if ((headerFlags & kSpacingSet) == 0) return;
        headerFlags &= ~kSpacingSet;
        spacing = kUnset;
        invalidateLayout(3);
        return;
    }
    // The flag is set before the comparison on purpose. If the resolved spacing is already 8,
    // setSpacing(8) needs no new layout, but it must still pin the value so that reresolveSpacing
    // leaves it alone later.
    headerFlags |= kSpacingSet;
    if (value == spacing) return;
    spacing = value;
    invalidateLayout(3);
}

// Returns true only if the spacing in effect has changed, in which case the layout is already
// invalidated. A spacing set by the caller is never replaced.
bool ZRListHeader::reresolveSpacing() {
    if ((headerFlags & kSpacingSet) != 0) return false;
    const int resolved = calculateSpacing();
    if (resolved == spacing) return false;
    spacing = resolved;
    invalidateLayout(3);
    return true;
}

void ZRListHeader::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    reresolveSpacing();
}

bool ZRListHeader::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    const bool base = ZRWidget::applyCSSLayoutAffecting(style);
    // reresolveSpacing stands first because it has side effects: with the operands swapped, a true
    // base would skip it and leave the old spacing in place.
    return reresolveSpacing() || base;
}

void ZRListHeader::setCrossAxisSize(CrossAxisSize size) {
    if (size == getCrossAxisSize()) return;
    // The size occupies bits 1 and 2 of headerFlags and the alignment bits 3 to 5, so other flags
    // have to stay out of these bits. The old value is masked out before the new one is put in.
    headerFlags = (headerFlags & ~(3u << 1)) | (uint32_t(size) & 3u) << 1;
    invalidateLayout(2);
}

void ZRListHeader::setCrossAxisAlign(CrossAxisAlign align) {
    if (align == getCrossAxisAlign()) return;
    headerFlags = (headerFlags & ~(7u << 3)) | (uint32_t(align) & 7u) << 3;
    invalidateLayout(2);
}

// ---- Layout -----------------------------------------------------------------------

void ZRListHeader::validateOffsetX() {
    // Adds up x positions from both widgets to the list box and takes the difference. With the
    // header at 4 and the rows at 0 with a left padding of 10, offsetX is -6; a column at x 0 then
    // lies at 0 + 6 in the header, which is 10 in the list box, just where the rows have it.
    ZRWidget* rows = listBox.internalGetRowLayout();
    int own = 0;
    for (const ZRWidget* w = this; w != nullptr && w != &listBox; w = w->getParent()) own += w->getRect().x;
    int rowSum = 0;
    for (const ZRWidget* w = rows; w != nullptr && w != &listBox; w = w->getParent()) rowSum += w->getRect().x;
    offsetX = own - rowSum - (rows != nullptr ? rows->getPadding().left : 0);
}

bool ZRListHeader::needsUpdateColumnWidgets() const {
    return (headerFlags & kRefresh) != 0 || getChildCount() != listBox.getNumColumns();
}

// Walks columns and buttons in step and reuses what is there. Going from 3 to 5 columns creates
// buttons 3 and 4; going from 5 to 3 removes the last two. Reused buttons get a new text only when
// a refresh was asked for.
void ZRListHeader::updateColumnWidgets() {
    const std::vector<ListColumn>& columns = listBox.getColumns().columns;
    const bool refresh = (headerFlags & kRefresh) != 0;
    ZRWidget* child = getFirstChild();
    for (size_t i = 0; i < columns.size(); ++i) {
        ZRWidget* button = child;
        if (button == nullptr) {
            button = createColumnHeaderButton(columns[i], int(i));
            button->setText(columns[i].getName());
            addChildRelative(button, WidgetZRel::Before, nullptr);
        } else {
            if (refresh) button->setText(columns[i].getName());
            child = child->getNextSibling();
        }
        button->setGravity(kLeftTopBottom);
    }
    while (child != nullptr) {
        // The sibling has to be fetched first, as the child is gone from the list after removal.
        ZRWidget* next = child->getNextSibling();
        removeChild(child);
        child->die();
        child = next;
    }
    headerFlags &= ~kRefresh;
}

void ZRListHeader::validateLayout() {
    const uint16_t version = listBox.getColumns().layoutVersion;
    if ((headerFlags & kDirty) == 0 && storedVersion() == version) return;
    // Version and flag are settled before the work starts, so an invalidation raised during it
    // survives for the next call instead of being wiped at the end.
    storeVersion(version);
    headerFlags &= ~kDirty;
    if (needsUpdateColumnWidgets()) updateColumnWidgets();
    ZRWidget* rows = listBox.internalGetRowLayout();
    // The columns already allow for the padding of the rows, so only the difference counts: a
    // header padding of 12 over a row padding of 10 leaves an inset of 2.
    qk::EdgeInset insets = getPadding();
    if (rows != nullptr) {
        insets.left = int16_t(insets.left - rows->getPadding().left);
        insets.right = int16_t(insets.right - rows->getPadding().right);
    }
    const int s = getCalculatedSpacing();
    // The columns were placed with the list's spacing, so a header with another gap spreads the
    // difference over the two sides of its buttons. List 10 and header 5 give d = 5, split into 2
    // and 3; taking d - d / 2 for the second part keeps the odd pixel.
    const int d = listBox.getCalculatedColumnSpacing() - s;
    if (offsetX == kUnset) validateOffsetX();
    const qk::RectT<int> pad = getPaddingRect();
    ZRListRow::applyColumnLayout(this, &listBox, SizeConstraints{uint16_t(clampSize(pad.w)), uint16_t(clampSize(pad.h))},
                                 insets, offsetX, getCrossAxisSize(), getCrossAxisAlign(), d / 2, d - d / 2);
}

void ZRListHeader::onProcess(const ProcessProps& props) {
    ZRWidget::onProcess(props);
    if (getParent() == nullptr) return;
    // Replaces the estimate of validateOffsetX with one taken from root coordinates, using the
    // content origin of the list box's last pass.
    offsetX = convertToRoot(qk::Vec2T<int>{0, 0}).x - listBox.getContentOrigin().x;
    validateLayout();
}

void ZRListHeader::onResized(qk::Vec2T<int> oldSize) {
    if (getParent() == nullptr) {
        ZRWidget::onResized(oldSize);
        return;
    }
    // The flag is set even when layout on resize is off, which leaves the work to the next
    // onProcess.
    headerFlags |= kDirty;
    if ((headerFlags & kNoLayoutOnResize) == 0) validateLayout();
}

LayoutInvalidation ZRListHeader::onInvalidateLayout(LayoutInvalidation level) {
    // Levels 2 and 3 call for placing the buttons again; lower ones are only passed on to the
    // base.
    if (level > 1) headerFlags |= kDirty;
    return ZRWidget::onInvalidateLayout(level);
}

PreferredSize ZRListHeader::onCalculatePreferredContentSize(SizeConstraints constraints) {
    if (getParent() == nullptr) return ZRWidget::onCalculatePreferredContentSize(constraints);
    // The buttons must exist before they can be measured. This clears kRefresh but not kDirty, so
    // validateLayout will still place them.
    if (needsUpdateColumnWidgets()) updateColumnWidgets();
    if (offsetX == kUnset) validateOffsetX();
    return ZRListRow::calculatePrefSizes(this, &listBox, constraints, getPadding(), offsetX);
}

void ZRListHeader::onChildAdded(ZRWidget* child, InvokeInfo info) {
    ZRWidget::onChildAdded(child, info);
    ZRListRow::initCellValue(child);
}

void ZRListHeader::onChildRemove(ZRWidget* child, InvokeInfo info) {
    // Undoes initCellValue while the child is still attached, mirroring the order in onChildAdded.
    ZRListRow::clearCellValue(child);
    ZRWidget::onChildRemove(child, info);
}

// ---- Painting -------------------------------------------------------------------

void ZRListHeader::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    ZRWidget::onPaint(list, props, clip);
    const int s = getCalculatedSpacing();
    const int a = listBox.getCalculatedColumnSpacing();
    const ZRBoxLayout::GapRule rule = resolveColumnRule(*this);
    const ListColumns& cols = listBox.getColumns();
    if (rule.width <= 0 || s <= 0 || rule.color.a() == 0 || cols.firstLaidOutColumn < 0) return;
    const int w = std::min(rule.width, s);
    const int h = getRect().h;
    for (int i = cols.firstLaidOutColumn; i < cols.lastLaidOutColumn; ++i) {
        const ListColumn& next = cols.columns[size_t(i) + 1];
        if (!next.laidOut) continue;
        // (s - a) / 2 is the shift of the button's left edge made in validateLayout, with the sign
        // turned. With next.x 100, s 6, a 10, w 2 and offsetX -6 the next button starts at 104 and
        // the gap at 98; x is 100 - 2 + 2 + 6 - 6 = 100, so the rule has 2 pixels on either side.
        const int x = next.x + (s - a) / 2 + (s - w) / 2 - offsetX - s;
        list->fillQuad(qk::RectT<int>{x, 0, w, h}, rule.color);
    }
}

// ---- Focus ---------------------------------------------------------------------------

bool ZRListHeader::isOwnButton(const ZRWidget* w) const {
    return w != nullptr && w->getParent() == this;
}

ZRColumnButton* ZRListHeader::getFocusedColumnButton() const {
    // The focus may lie on a widget inside a button, hence the walk upwards. The first column
    // button met decides, and one with another parent gives null.
    for (ZRWidget* w = getFocusedWidget(); w != nullptr; w = w->getParent())
        if (auto* b = typedCast<ZRColumnButton>(w)) return isOwnButton(b) ? b : nullptr;
    return nullptr;
}

ZRColumnButton* ZRListHeader::getFirstFocusableColumnButton() const {
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (ZRColumnButton* b = focusableButton(c)) return b;
    return nullptr;
}

ZRColumnButton* ZRListHeader::getLastFocusableColumnButton() const {
    for (ZRWidget* c = getLastChild(); c != nullptr; c = c->getPrevSibling())
        if (ZRColumnButton* b = focusableButton(c)) return b;
    return nullptr;
}

// button must not be null. With wrap the search may come back to button itself if no other can
// take the focus; moveFocus treats that as no move.
ZRColumnButton* ZRListHeader::getNextFocusableColumnButton(ZRColumnButton* button, bool wrap) const {
    for (ZRWidget* c = button->getNextSibling(); c != nullptr; c = c->getNextSibling())
        if (ZRColumnButton* b = focusableButton(c)) return b;
    return wrap ? getFirstFocusableColumnButton() : nullptr;
}

ZRColumnButton* ZRListHeader::getPrevFocusableColumnButton(ZRColumnButton* button, bool wrap) const {
    for (ZRWidget* c = button->getPrevSibling(); c != nullptr; c = c->getPrevSibling())
        if (ZRColumnButton* b = focusableButton(c)) return b;
    return wrap ? getLastFocusableColumnButton() : nullptr;
}

bool ZRListHeader::moveFocus(ZRColumnButton* target, ZRColumnButton* current, FocusReason reason) {
    if (target == nullptr || target == current) return false;
    // The focus is made visible only after it has really moved, so a refused change leaves the
    // display as it was.
    if (!setFocusedWidget(target, reason)) return false;
    setFocusVisible(true);
    return true;
}

bool ZRListHeader::keyFocusNextButton(FocusReason reason) {
    ZRColumnButton* current = getFocusedColumnButton();
    // With no button focused, moving forwards starts at the first button and moving backwards at
    // the last.
    return moveFocus(current != nullptr ? getNextFocusableColumnButton(current, true) : getFirstFocusableColumnButton(),
                     current, reason);
}

bool ZRListHeader::keyFocusPrevButton(FocusReason reason) {
    ZRColumnButton* current = getFocusedColumnButton();
    return moveFocus(current != nullptr ? getPrevFocusableColumnButton(current, true) : getLastFocusableColumnButton(),
                     current, reason);
}

bool ZRListHeader::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::Wheel: return false;
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
    case EventType::TouchDown:
    case EventType::TouchUp:
    // Pointer events count as handled only while the header itself holds the capture.
    case EventType::TouchMove: return getCapturedWidget() == this;
    case EventType::KeyDown:
        if (event.key == Key::Right) {
            keyFocusNextButton(kArrowKeyFocus);
            // True even if the focus could not move, so Left and Right always count as handled
            // here.
            return true;
        }
        if (event.key == Key::Left) {
            keyFocusPrevButton(kArrowKeyFocus);
            return true;
        }
        return false;
    default: return false;
    }
}

} // namespace zr
