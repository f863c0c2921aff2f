#pragma once

#include "glyph_ink.h"
#include "window_app.h"

namespace zr {
class ZRWidget;
}

namespace e2e {

// Value editors inflated into a real window with the fonts of a program,
// and the user's moves on them in widget terms.
class ValueEditorsWindow : public WindowApp {
protected:
    // Registers the editors, starts the fonts and opens the scene; fails
    // the test when a step fails.
    void openScene(int width, int height, const char* scene, const char* sheet);
    void TearDown() override;
    // A point of a widget's padding rectangle, from its top-left corner, in
    // window pixels.
    qk::Vec2T<int> at(zr::ZRWidget* w, int x, int y);
    // A point in the widget's own coordinates (those of its padding
    // rectangle and events) in window pixels.
    qk::Vec2T<int> toWindow(zr::ZRWidget* w, qk::Vec2T<float> local);
    // Press, a move in steps, release.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to, int steps = 4);
    // The light text drawn on a field's dark background.
    static InkMask textInk(const Screenshot& shot, const qk::RectT<int>& field);

    ApplicationFonts fonts;
};

} // namespace e2e
