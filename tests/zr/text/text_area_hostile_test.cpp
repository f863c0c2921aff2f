/*
 * Drives one text area through random rounds to see that its offsets stay within the laid out
 * text. Each round builds a text from awkward pieces and picks the modes, then runs eight steps of
 * layout, hit test, click, drag, paint and preferred size on the same area. State carries over
 * from step to step and round to round, so later operations also meet leftovers of earlier ones.
 */
#include "text_area_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zr::test {
namespace {

// Random texts, widths, scroll positions, modes and clicks: nothing may
// crash, and the window and hit tests stay inside the text.
TEST_F(TextAreaFixture, RandomOperationsKeepEveryOffsetInsideTheText) {
    // A fixed seed, with plain remainders instead of library distributions, gives the same
    // operations on each run, so a failure can be repeated.
    std::mt19937 rng(2026);
    size_t drawn = 0;
    // The last piece is a lone UTF-8 lead byte. No piece starts with a continuation byte, so it
    // stays malformed wherever it lands.
    const char* const pieces[] = {"word ", "\n", "\r\n", "\r", "\t", "  ", "\xC3\xA9", "\xE6\x97\xA5", "[b]",
                                  "[/b]", "**", "\xC2\xA7" "c", "\x1B[31m", "longerwordwithoutspaces", "\xC2"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int count = int(rng() % 300);
        for (int i = 0; i < count; ++i)
            text += pieces[rng() % 15];
        area->setTextFormatType(TextFormatType(rng() % 5));
        area->setWordWrap(rng() % 2 == 0);
        area->setOverflowEllipsis(rng() % 3 == 0);
        area->setEllipsisMode(TextEllipsisMode(rng() % 2));
        area->setTextAlign(TextAlign(rng() % 4));
        area->setVerticalAlign(TextVAlign(rng() % 4));
        set(text);
        // Offsets refer to the layout text, which can be shorter than the text set because a
        // format may remove its markup.
        const int size = int(area->layoutText().size());
        for (int step = 0; step < 8; ++step) {
            const int width = 1 + int(rng() % 300);
            const int height = 1 + int(rng() % 200);
            const int y = int(rng() % 400);
            frame(width, height, y);
            for (const ZRTextArea::WrapLine& w : area->getWrapWindow()) {
                ASSERT_GE(w.start, 0);
                ASSERT_LE(w.start + w.length, size);
            }
            // From -50 to 349 across and -50 to 549 down, so points also fall outside the widget.
            const qk::Vec2T<int> p{int(rng() % 400) - 50, int(rng() % 600) - 50};
            const int offset = area->byteIndexFromPoint(p);
            // -1 is accepted just for an empty text, where no byte can be hit.
            ASSERT_GE(offset, size == 0 ? -1 : 0);
            ASSERT_LE(offset, size);
            WidgetEvent down = WidgetEvent::at(EventType::MouseDown, p.x, p.y, 0);
            down.button = MouseButton::Left;
            down.count = 1 + int(rng() % 3);
            area->invokeEvent(down);
            area->mouseSelectUpdate({int(rng() % 400), int(rng() % 600)});
            const auto [s, e] = area->getSelectionRange();
            ASSERT_LE(s, e);
            ASSERT_LE(e, std::max(size, 0));
            area->clearPaint();
            PaintProps props;
            props.textColor = 0xFF000000u;
            props.pixelSnap = uint32_t(area->textPixelSnap());
            area->onPaint(nullptr, props, {0, y, width, height});
            drawn += area->runs.size();
            for (const RecordingTextArea::Run& r : area->runs)
                ASSERT_NE(area->layoutText().find(r.text), std::string_view::npos);
            area->onCalculatePreferredContentSize({uint16_t(width), 30000});
        }
    }
    // Guards the run check above, which would pass without testing anything if no text were drawn.
    EXPECT_GT(drawn, 500u) << "the rounds draw text";
}

} // namespace
} // namespace zr::test
