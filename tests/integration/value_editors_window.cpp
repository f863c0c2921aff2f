/*
 * Adds to the window fixture a scene opened with program fonts, pointer moves given in widget
 * coordinates, and a mask of a field's text. Fonts start before the window opens and stop after it
 * has closed.
 */
#include "value_editors_window.h"

#include "zr/controls/value/value_widget_registrations.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace e2e {

void ValueEditorsWindow::openScene(int width, int height, const char* scene, const char* sheet) {
    zr::registerValueWidgets();
    fonts.start();
    open(width, height, scene, sheet);
    if (HasFatalFailure()) return;
    fonts.useAtlasOf(vgContext);
    settle();
}

void ValueEditorsWindow::TearDown() {
    WindowApp::TearDown();
    fonts.stop();
}

qk::Vec2T<int> ValueEditorsWindow::at(zr::ZRWidget* w, int x, int y) {
    const qk::RectT<int> r = w->getPaddingRectInRoot();
    return {r.x + x, r.y + y};
}

qk::Vec2T<int> ValueEditorsWindow::toWindow(zr::ZRWidget* w, qk::Vec2T<float> local) {
    const qk::RectT<int> r = w->getPaddingRect();
    // at() counts from the padding corner, so the rectangle's own origin is taken off first.
    return at(w, int(std::lround(local.x)) - r.x, int(std::lround(local.y)) - r.y);
}

void ValueEditorsWindow::drag(qk::Vec2T<int> from, qk::Vec2T<int> to, int steps) {
    pointerTo(from.x, from.y);
    settle(1);
    button(1, true);
    settle(1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target.
        pointerTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        settle(1);
    }
    button(1, false);
    settle(2);
}

InkMask ValueEditorsWindow::textInk(const Screenshot& shot, const qk::RectT<int>& field) {
    return inkWithin(field.w, field.h, [&](int x, int y) {
        const uint32_t c = shot.at(field.x + x, field.y + y);
        // A mean above 0x98 takes white text and leaves out a 0x303030 background.
        return c != 0xFFFFFFFFu && ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3 > 0x98;
    });
}

} // namespace e2e
