#include "pango_cursor.h"
#include "recording_listener.h"
#include "text_area_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// A click lands where Pango's click lands on the same text in the same
// font, every 3 px across the line, in the edit engine and in the
// read-only text area, which share one hit test: plain, accented and
// right-to-left lines, with digits and mirrored brackets. Points within a
// pixel of where Pango's answer changes are left out, as the two lay
// glyphs out to slightly different fractions of a pixel. (Pango splits a
// decomposed letter's width between its code points; the engine takes
// such a letter whole, so those are not compared.)

namespace zr::test {
namespace {

const std::string kTexts[] = {
    "hello world, plain",
    "Caf\xC3\xA9 au lait",
    "\xD7\x90\xD7\x91 (\xD7\x92\xD7\x93) 12",
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
    "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A",
    "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def",
};

// Whether x is near a place where Pango's answer changes.
bool nearAnEdge(const PangoCursor& pango, float x) {
    for (float d : {-1.0f, 1.0f})
        if (pango.hitTest(x + d) != pango.hitTest(x)) return true;
    return false;
}

class ClickPositionEdit : public StyleEditFixture {};

TEST_F(ClickPositionEdit, ClicksLandWherePangosDo) {
    edit->setMultiline(false);
    PangoCursor pango;
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        set(text);
        pango.setText(text);
        int compared = 0;
        for (int x = -6; x <= int(width(text)) + 6; x += 3) {
            if (nearAnEdge(pango, float(x))) continue;
            edit->caretPlace(at(x, 0));
            EXPECT_EQ(caret(), pango.hitTest(float(x))) << x << " px";
            ++compared;
        }
        EXPECT_GT(compared, int(width(text)) / 6);
    }
}

class ClickPositionArea : public TextAreaFixture {};

TEST_F(ClickPositionArea, ClicksLandWherePangosDo) {
    PangoCursor pango;
    for (const std::string& text : kTexts) {
        pango.setText(text);
        // Its right-to-left lines may stand at the right edge: the
        // left-to-right ones show the hit test alone.
        if (pango.rightToLeft()) continue;
        SCOPED_TRACE(text);
        set(text);
        frame(400, 100);
        const int y = area->getPadding().top + lineH() / 2;
        int compared = 0;
        for (int x = -6; x <= int(width(text)) + 6; x += 3) {
            if (nearAnEdge(pango, float(x))) continue;
            EXPECT_EQ(area->byteIndexFromPoint({area->getPadding().left + x, y}), pango.hitTest(float(x))) << x << " px";
            ++compared;
        }
        EXPECT_GT(compared, int(width(text)) / 6);
    }
}

} // namespace
} // namespace zr::test
