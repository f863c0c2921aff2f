/*
 * Connects the list box to its single row layout, which serves as the content and receives the
 * spacing settings.
 */
#include "zr/list/zr_list_box.h"

namespace zr {

namespace {
constexpr Gravity kFill = Gravity(15);
}

ZRListBox::ZRListBox() : listLayout(this, true) {
    listLayout.setGravity(kFill);
    listLayout.setRect(getPaddingRect());
    // The base constructor cannot reach this class's onRowSpacingChanged, so the layout gets its
    // first spacing here.
    resolveInitialSpacing();
    listLayout.setPaintSpaces(getPaintRowSpaces());
    setContent(&listLayout);
}

ZRListBox::~ZRListBox() {
    if (ZRWidget* p = listLayout.getParent()) p->removeChild(&listLayout);
}

void ZRListBox::setPaintRowSpaces(bool on) {
    if (on == getPaintRowSpaces()) return;
    ZRListBoxBase::setPaintRowSpaces(on);
    listLayout.setPaintSpaces(on);
}

void ZRListBox::onRowSpacingChanged(int spacing) {
    listLayout.setPixelSpacing(spacing);
}

} // namespace zr
