#include "harfbuzz_reference.h"
#include "recorded_glyphs.h"
#include "zr/graphics/font/font.h"
#include "zr/text/zr_text_area.h"
// Last: it brings the Xlib headers, whose macros break later ones.
#include "named_banks_window.h"

#include <algorithm>
#include <string>

// Emoji sequences joined by U+200D in the strip and the browser's list:
// the glyph each shaped run asks for is baked and drawn from the colour
// font's picture. Noto Color Emoji draws every family (U+1F46A too) as grey
// figures on a pale tile, as Pango shows it from the same file; the other
// sequences here are in colour.

namespace e2e {
namespace {

struct Sequence {
    const char* what;
    std::string_view text;
    bool colourful;
};
const Sequence kSequences[] = {
    {"rainbow flag", "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88", true},
    {"man technologist", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB", true},
    {"couple with heart", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x91\xA8",
     true},
    {"thumb with skin tone", zr::test::kThumbWithSkinTone, true},
    {"family", zr::test::kFamily, false},
};

class ColourEmojiWindowConcurrent : public NamedBanksWindowConcurrent {
protected:
    ColourEmojiWindowConcurrent() {
        for (const Sequence& s : kSequences)
            names.push_back(s.text);
    }
    // The glyphs of the widget's lines, one each here, and whether all
    // were baked from colour pictures.
    testing::AssertionResult drawnInColour(const zr::ZRWidget* w) {
        if (w == nullptr) return testing::AssertionFailure() << "no widget";
        int glyphs = 0;
        for (const RecordedRun& run : runsDrawnBy(recordedGlyphRuns(vgContext, *context, *viewport), *w))
            for (const zr::PositionedGlyph& g : run.glyphs) {
                if (run.font == nullptr || g.glyph >= run.font->glyphs.size()) continue;
                ++glyphs;
                const zr::FontGlyph& baked = run.font->glyphs[g.glyph];
                if (!baked.isColor || baked.noBitmap())
                    return testing::AssertionFailure() << "glyph " << g.glyph << " baked without colour";
            }
        if (glyphs != 1)
            return testing::AssertionFailure() << glyphs << " glyphs drawn, one picture asked for";
        return testing::AssertionSuccess();
    }
    // Pixels of the widget's rectangle of a clear colour (not grey).
    static int colouredPixels(const Screenshot& shot, const zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint32_t c = shot.at(x, y);
                if (c == 0xFFFFFFFFu) continue;
                const int red = int(c >> 16) & 0xFF, green = int(c >> 8) & 0xFF, blue = int(c) & 0xFF;
                n += std::max({red, green, blue}) - std::min({red, green, blue}) >= 80;
            }
        return n;
    }
    // Colour glyphs are baked off the UI thread: frames until they are in.
    void settlePictures() {
        for (int i = 0; i < 30; ++i)
            step(1.0 / 60);
        settle(3);
    }
};

TEST_P(ColourEmojiWindowConcurrent, JoinedSequencesAreDrawnFromTheirColourPicturesInTheStripAndTheList) {
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(loadNamed(s.text));
        settlePictures();
        const Screenshot shot = capture();
        EXPECT_TRUE(drawnInColour(field)) << "the strip";
        if (s.colourful) {
            EXPECT_GT(colouredPixels(shot, field), 0) << "the strip " << saveLastFrame(s.what);
        }
    }
    zra::PresetManager& browser = openBrowser();
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.what);
        browser.selectScope(bankNamed(s.text));
        browser.reselect({presetNamed(s.text)});
        settlePictures();
        const Screenshot shot = capture();
        const zr::ZRWidget* row = findFirst<zr::ZRTextArea>(browser.presetList.getRowWidget(0));
        EXPECT_TRUE(drawnInColour(row)) << "the list";
        if (s.colourful && row != nullptr) {
            EXPECT_GT(colouredPixels(shot, row), 0) << "the list " << saveLastFrame(s.what);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ColourEmojiWindowConcurrent, kModes, modeName);

} // namespace
} // namespace e2e
