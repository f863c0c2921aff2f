/*
 * Gives a header button a sort arrow that is a member of the button, hidden until a direction is
 * set and pointed by a CSS class.
 */
#include "zr/list/zr_column_button.h"

namespace zr {

namespace {
const ZRID kUp = makeZRID("up");
const ZRID kDown = makeZRID("down");
const ZRID kSortArrow = makeZRID("sort-arrow");
} // namespace

ZRColumnButton::ZRColumnButton() {
    sortArrow.addCSSClass(kSortArrow);
    sortArrow.setVisibility(Visibility::Gone);
    sortArrow.setIgnoreInput(true);
    addContentChildRelative(&sortArrow, WidgetZRel::Before, nullptr);
}

ZRColumnButton::~ZRColumnButton() {
    // The arrow is destroyed with this object, so it must leave its parent first, or the parent
    // would keep a dangling child.
    if (ZRWidget* p = sortArrow.getParent()) p->removeChild(&sortArrow);
}

void ZRColumnButton::setSortDirection(ColumnSort direction) {
    if (direction == sortDirection) return;
    sortDirection = direction;
    if (direction == ColumnSort::Descending) {
        // Removing the opposite class first keeps the arrow from carrying both.
        sortArrow.removeCSSClass(kDown);
        sortArrow.addCSSClass(kUp);
        sortArrow.setVisibility(Visibility::Visible);
    } else if (direction == ColumnSort::Ascending) {
        sortArrow.removeCSSClass(kUp);
        sortArrow.addCSSClass(kDown);
        sortArrow.setVisibility(Visibility::Visible);
    } else {
        sortArrow.setVisibility(Visibility::Gone);
    }
}

} // namespace zr
