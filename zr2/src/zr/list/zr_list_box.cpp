#include "zr/list/zr_list_box.h"

#include <cmath>

namespace zr {

namespace {
constexpr Gravity kFill = Gravity(15);
}

ZRListBox::ZRListBox() : listLayout(this, true) {
    listLayout.setGravity(kFill);
    listLayout.setRect(getPaddingRect());
    onRowSpacingChanged(getCalculatedRowSpacing());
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
    // The box layout scales its spacing by the UI scale; ours is in pixels.
    const float scale = listLayout.childUIScale();
    listLayout.setSpacing(scale > 0 && scale != 1.0f ? int(std::lround(spacing / double(scale))) : spacing);
}

} // namespace zr
