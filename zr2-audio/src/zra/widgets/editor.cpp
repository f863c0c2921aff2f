/*
 * Gives the optional editor hooks neutral defaults: notifications are ignored and queries answer
 * zero, false, null or the default cord style.
 */
#include "zra/widgets/editor.h"

namespace zra {

void Editor::paramChanged(uint32_t, float) {}

uint32_t Editor::paramMenu(uint32_t, ParamMenuItem*, uint32_t) {
    return 0;
}

void Editor::paramMenuChosen(uint32_t, uint32_t) {}

zr::ZRWidget* Editor::cvJack(bool, uint16_t) {
    return nullptr;
}

Editor::CvCordStyle Editor::cvCordStyle() const {
    return {};
}

bool Editor::markCvJack(bool, uint16_t, CvJackMark) {
    return false;
}

zr::ZRWidget* Editor::pinButton() {
    return nullptr;
}

} // namespace zra
