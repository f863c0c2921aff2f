/*
 * Holds what list boxes share: the header, the spacing, the columns and the linked row layouts.
 * Spacing comes from an explicit value, else from the CSS gap, else from the scaled root style. A
 * new row spacing goes to the subclass through onRowSpacingChanged, while a new column spacing
 * marks the columns dirty. Processing and resizing validate the column layout between two
 * suspendContentLayout calls.
 */
#include "zr/list/zr_list_box_base.h"

#include "zr/list/zr_list_box_layout.h"
#include "zr/list/zr_list_row.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>

namespace zr {

namespace {

constexpr Gravity kFill = Gravity(15);
constexpr Gravity kLeftRight = Gravity(3);

// Rows always fit the view's width; only the vertical axis scrolls.
ScrollAxisOptions listAxisOptions(ScrollbarMode bar) {
    return ScrollAxisOptions{}
        .withScrollbar(bar)
        .withAlignContent(AlignContent::Start)
        .withAdaptContent(AdaptContent::All)
        .withAdaptToContent(AdaptToContent::All)
        .withOverlay(false)
        .withAutoHide(false);
}

const css::RootStyle& rootStyleOf(const ZRWidget& w) {
    // Static because a reference to it is returned; it serves widgets that have no style context.
    static const css::RootStyle fallback;
    const css::StyleContext* context = w.getStyleContext();
    return context != nullptr ? context->rootStyle : fallback;
}

} // namespace

ZRListBoxBase::ZRListBoxBase() : header(*this) {
    setGravity(kFill);
    header.setGravity(kLeftRight);
    const qk::RectT<int> pad = getPaddingRect();
    header.setRect(pad.x, pad.y, pad.w, 1);
    header.setVisibility(Visibility::Gone);
    setScrollAxisOptionsX(listAxisOptions(ScrollbarMode::Off));
    setScrollAxisOptionsY(listAxisOptions(ScrollbarMode::Auto));
    getHeaderRoot().addChildRelative(&header, WidgetZRel::Before, nullptr);
    setPaintOverflowFadeout(false);
    rowSpacing = calculateRowSpacing();
    columnSpacing = calculateColumnSpacing();
    columns.measuredScale = uiScale;
}

ZRListBoxBase::~ZRListBoxBase() {
    // Layouts still linked would otherwise keep a listBox pointer to this object.
    unregisterAllListLayouts();
    if (ZRWidget* p = header.getParent()) p->removeChild(&header);
}

// Meant for a subclass constructor: while the base constructor runs, the virtual call would not
// reach the subclass.
void ZRListBoxBase::resolveInitialSpacing() {
    rowSpacing = calculateRowSpacing();
    columnSpacing = calculateColumnSpacing();
    onRowSpacingChanged(rowSpacing);
}

// ---- Spacing ---------------------------------------------------------------------

int ZRListBoxBase::scaledSpacing(int designUnits, float scale) {
    // 8 design units at scale 1.25 give 10 pixels.
    return roundPx(double(designUnits) * double(scale));
}

int ZRListBoxBase::calculateColumnSpacing() const {
    const int css = cssColumnGapPx();
    return css != kUnset ? css : scaledSpacing(rootStyleOf(*this).columnSpacing, uiScale);
}

int ZRListBoxBase::calculateRowSpacing() const {
    const int css = cssRowGapPx();
    return css != kUnset ? css : scaledSpacing(rootStyleOf(*this).spacing, uiScale);
}

int ZRListBoxBase::getCalculatedColumnSpacing() {
    // kUnset marks a spacing not resolved yet; the result is kept for later calls.
    if (columnSpacing == kUnset) columnSpacing = calculateColumnSpacing();
    return columnSpacing;
}

int ZRListBoxBase::getCalculatedRowSpacing() {
    if (rowSpacing == kUnset) rowSpacing = calculateRowSpacing();
    return rowSpacing;
}

void ZRListBoxBase::setColumnSpacing(int spacing) {
    // Resolved before the write so that the final comparison uses the effective value: setting 6
    // where 6 was calculated pins it without dirtying the columns.
    const int old = getCalculatedColumnSpacing();
    if (spacing != kUnset) {
        columnSpacingSet = true;
        columnSpacing = spacing;
    } else {
        if (!columnSpacingSet) return;
        columnSpacingSet = false;
        columnSpacing = calculateColumnSpacing();
    }
    if (columnSpacing != old) setColumnsDirty();
}

void ZRListBoxBase::setRowSpacing(int spacing) {
    if (spacing != kUnset) {
        // Set even when the number stays the same, so that later style changes no longer move it.
        rowSpacingSet = true;
        if (spacing == rowSpacing) return;
        rowSpacing = spacing;
        onRowSpacingChanged(spacing);
        return;
    }
    if (!rowSpacingSet) return;
    rowSpacingSet = false;
    const int resolved = calculateRowSpacing();
    if (resolved == rowSpacing) return;
    // Stored before the call, so a handler that asks for the row spacing reads the new one.
    rowSpacing = resolved;
    onRowSpacingChanged(resolved);
}

bool ZRListBoxBase::reresolveColumnSpacing() {
    // An explicit spacing wins over whatever the style now says.
    if (columnSpacingSet) return false;
    const int resolved = calculateColumnSpacing();
    if (resolved == columnSpacing) return false;
    columnSpacing = resolved;
    setColumnsDirty();
    return true;
}

bool ZRListBoxBase::reresolveRowSpacing() {
    if (rowSpacingSet) return false;
    const int resolved = calculateRowSpacing();
    if (resolved == rowSpacing) return false;
    rowSpacing = resolved;
    onRowSpacingChanged(resolved);
    return true;
}

bool ZRListBoxBase::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    bool changed = ZRScrollContainer::applyCSSLayoutAffecting(style);
    // The call stands left of || so that it runs even when changed is already true; swapped,
    // short-circuiting would skip the update.
    changed = reresolveColumnSpacing() || changed;
    changed = reresolveRowSpacing() || changed;
    return changed;
}

void ZRListBoxBase::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRScrollContainer::onPaddingRectChanged(oldPaddingRect);
    reresolveRowSpacing();
    reresolveColumnSpacing();
}

// ---- Header and flags --------------------------------------------------------------

void ZRListBoxBase::setShowHeader(bool show) {
    showHeader = show;
    header.setVisibility(show ? Visibility::Visible : Visibility::Gone);
    if (ZRWidget* rows = internalGetRowLayout()) rows->invalidateLayout(3);
    invalidateLayout(3);
}

void ZRListBoxBase::setPaintColumnSpaces(bool on) {
    if (on == paintColumnSpaces) return;
    paintColumnSpaces = on;
    // The spaces affect painting only, so the rows need no new layout.
    if (ZRWidget* rows = internalGetRowLayout()) rows->invalidate();
}

// ---- Processing ---------------------------------------------------------------------

void ZRListBoxBase::updateContentOrigin() {
    ZRWidget* rows = internalGetRowLayout();
    if (rows == nullptr) return;
    const qk::RectT<int> pad = rows->getPaddingRect();
    contentOrigin = rows->convertToRoot(qk::Vec2T<int>{pad.x, pad.y});
}

void ZRListBoxBase::onProcess(const ProcessProps& props) {
    updateContentOrigin();
    // Subclasses hear true before the base processing and false only after the columns are
    // validated. One that holds its rows back can then lay them out against finished columns.
    suspendContentLayout(true);
    ZRScrollContainer::onProcess(props);
    validateColumnLayout();
    suspendContentLayout(false);
}

void ZRListBoxBase::onResized(qk::Vec2T<int> oldSize) {
    updateContentOrigin();
    // Same bracket as in onProcess, since a new size can change the column widths.
    suspendContentLayout(true);
    ZRScrollContainer::onResized(oldSize);
    validateColumnLayout();
    suspendContentLayout(false);
}

// ---- Rows and row layouts -------------------------------------------------------------

ZRListRow* ZRListBoxBase::getParentRowWidget(ZRWidget* widget) const {
    for (ZRWidget* w = widget; w != nullptr && w != this; w = w->getParent())
        if (auto* row = typedCast<ZRListRow>(w); row != nullptr && row->getListBox() == this) return row;
    return nullptr;
}

ZRListRow* ZRListBoxBase::getParentRowWidgetAndColumnIdx(ZRWidget* widget, int& column) const {
    column = -1;
    ZRWidget* child = nullptr;
    // child trails w by one step, so at the row it is the direct child the path came through. When
    // widget is the row itself, child is null and column stays -1.
    for (ZRWidget* w = widget; w != nullptr && w != this; child = w, w = w->getParent()) {
        auto* row = typedCast<ZRListRow>(w);
        if (row == nullptr || row->getListBox() != this) continue;
        if (child != nullptr) column = row->getChildColumnIdx(child);
        return row;
    }
    return nullptr;
}

void ZRListBoxBase::registerListLayout(ZRListBoxLayout* layout) {
    // Links the layout in at the head. It must not be in a list already, because its old links are
    // overwritten.
    layout->prevLayout = nullptr;
    layout->nextLayout = listLayouts;
    if (listLayouts != nullptr) listLayouts->prevLayout = layout;
    listLayouts = layout;
    layout->listBox = this;
}

void ZRListBoxBase::unregisterListLayout(ZRListBoxLayout* layout) {
    // Ignores a layout that belongs to another box or was unlinked before, so a repeated call does
    // nothing.
    if (layout->listBox != this) return;
    if (layout->prevLayout != nullptr) layout->prevLayout->nextLayout = layout->nextLayout;
    else if (listLayouts == layout) listLayouts = layout->nextLayout;
    if (layout->nextLayout != nullptr) layout->nextLayout->prevLayout = layout->prevLayout;
    layout->nextLayout = layout->prevLayout = nullptr;
    layout->listBox = nullptr;
}

void ZRListBoxBase::unregisterAllListLayouts() {
    // The head is read anew in each round, because unregistering moves it.
    while (ZRListBoxLayout* head = listLayouts) {
        unregisterListLayout(head);
        // Runs after the unlinking, when the layout's listBox is already null.
        head->detachRows();
    }
}

} // namespace zr
