#pragma once

#include "widget_render_fixture.h"

#include <initializer_list>

namespace zr::test {

// A named point of a picture and the colour it must show.
struct PixelCase {
    int x, y;
    qk::Color color;
    const char* what;
};

// c over base at alpha a, as the renderer blends.
inline qk::Color over(qk::Color base, qk::Color c, int a) {
    auto ch = [a](int b, int v) { return uint8_t(b + (v - b) * a / 255); };
    return {ch(base.r(), c.r()), ch(base.g(), c.g()), ch(base.b(), c.b()), 255};
}

// The render fixture with a check of a table of points.
class NotesPixelFixture : public WidgetRenderFixture {
protected:
    void expectPixels(std::initializer_list<PixelCase> cases) {
        for (const PixelCase& c : cases)
            EXPECT_TRUE(near(c.x, c.y, c.color)) << c.what;
    }
};

} // namespace zr::test
