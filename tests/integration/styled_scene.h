#pragma once

#include "window_app.h"

namespace e2e {

// The tree the window tests show: a row of a bordered panel and a column
// (a gradient and a framed box), a 2 x 2 grid, and a wrapping flex line of
// three focusable chips, in a vertical root box of 400 x 300; and the sheet
// that styles it.
inline constexpr int kWidth = 400;
inline constexpr int kHeight = 300;
extern const char* const kResource;
extern const char* const kSheet;

// The styled tree open in its window, laid out, painted and captured once.
class StyledWindow : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        beforeOpen();
        open(width, height, kResource, kSheet);
        if (HasFatalFailure()) return;
        settle();
        shot = capture();
        ASSERT_EQ(shot.width, width);
        ASSERT_EQ(shot.height, height);
    }

    // Runs before the window opens; may change its size.
    virtual void beforeOpen() {}
    int width = kWidth;
    int height = kHeight;
    // The colour at the centre of a widget's box.
    uint32_t centreOf(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        return shot.at(r.x + r.w / 2, r.y + r.h / 2);
    }

    Screenshot shot;
};

} // namespace e2e
