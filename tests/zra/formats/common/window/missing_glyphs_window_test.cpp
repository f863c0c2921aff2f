#include "harfbuzz_reference.h"
#include "recorded_glyphs.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/graphics/font/hex_box.h"
// Last: it brings the Xlib headers, whose macros break later ones.
#include "named_banks_window.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <string>
#include <vector>

// Names in scripts no installed font has, on a minimal desktop whose
// fontconfig knows DejaVu alone: each character no font has is drawn as a
// box where it stands, in the strip, the browser's list and tree and the
// details' name field, and the text after it keeps its place.

namespace e2e {
namespace {

struct Missing {
    const char* what;
    std::string_view text;
    std::vector<uint32_t> boxes; // the characters drawn as boxes, in the text's order
};
const Missing kMissing[] = {
    {"devanagari", zr::test::kHindi, {0x939, 0x93F, 0x928, 0x94D, 0x926, 0x940}},
    {"thai", zr::test::kThaiWater, {0xE19, 0xE49, 0xE33}},
    {"family", zr::test::kFamily, {0x1F468, 0x1F469, 0x1F467, 0x1F466}},
    {"flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", {0x1F1EF, 0x1F1F5}},
    {"hangul", "\xED\x95\x9C\xEA\xB8\x80", {0xD55C, 0xAE00}},
    {"decomposed hangul", zr::test::kDecomposedHangul, {0x1112, 0x1161, 0x11AB, 0x1100, 0x116E, 0x11A8}},
    {"between latin words", "Ab \xE0\xA4\xB9\xE0\xA4\xBF cd", {0x939, 0x93F}},
};
constexpr std::string_view kBetween = "Ab \xE0\xA4\xB9\xE0\xA4\xBF cd";
constexpr std::string_view kCafe = zr::test::kDecomposedCafe;

bool inked(uint32_t c) {
    // Light text on the dark panes; an edge half a pixel off counts too.
    return c != 0xFFFFFFFFu && ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 90;
}

class MissingGlyphsWindowConcurrent : public NamedBanksWindowConcurrent {
protected:
    MissingGlyphsWindowConcurrent() {
        for (const Missing& m : kMissing)
            names.push_back(m.text);
        names.push_back(kCafe);
    }
    void SetUp() override {
        FcConfig* dejaVu = zr::FontconfigMatcher::createConfiguration(
            {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
            R"(<?xml version="1.0"?>
<fontconfig>
  <alias><family>system-ui</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>)");
        zr::FontconfigMatcher::setConfiguration(dejaVu);
        FcConfigDestroy(dejaVu);
        NamedBanksWindowConcurrent::SetUp();
    }
    void TearDown() override {
        NamedBanksWindowConcurrent::TearDown();
        zr::FontconfigMatcher::setConfiguration(nullptr);
    }

    // The box glyphs, left to right, with their bitmaps' sizes, of the
    // widget's line that draws exactly the boxes asked for (else of the line
    // with the most).
    struct DrawnBox {
        uint32_t codePoint;
        float x;
        int width, height;
    };
    struct BoxLine {
        std::vector<DrawnBox> boxes;
        float em = 0.0f;
    };
    BoxLine boxesDrawnBy(const zr::ZRWidget& widget, const std::vector<uint32_t>& asked = {}) {
        BoxLine line;
        for (const RecordedRun& run :
             joinedLines(runsDrawnBy(recordedGlyphRuns(vgContext, *context, *viewport), widget))) {
            BoxLine candidate;
            std::vector<uint32_t> codePoints;
            for (const zr::PositionedGlyph& g : run.glyphs) {
                if (run.font == nullptr || g.glyph >= run.font->glyphs.size()) continue;
                const zr::GlyphIndex gi = run.font->face->glyphCache.glyphs[g.glyph].glyphIndex;
                if (!zr::font::hex_box::isBox(gi)) continue;
                const zr::FontGlyph& baked = run.font->glyphs[g.glyph];
                candidate.boxes.push_back(
                    {zr::font::hex_box::codePointOf(gi), g.x, int(baked.width), int(baked.height)});
                codePoints.push_back(candidate.boxes.back().codePoint);
            }
            candidate.em = run.font != nullptr ? run.font->spec.getSize() : 0.0f;
            if (codePoints == asked && !asked.empty()) {
                line = candidate;
                break;
            }
            if (candidate.boxes.size() > line.boxes.size()) line = candidate;
        }
        std::sort(line.boxes.begin(), line.boxes.end(),
                  [](const DrawnBox& a, const DrawnBox& b) { return a.x < b.x; });
        return line;
    }

    // The boxes the widget's pixels show: rectangles whose four sides are
    // inked and whose inside mostly is not, found from their top left
    // corners, by rows (top edges within a pixel), left to right.
    struct ShownBox {
        int x, y, w, h;
        int inside; // inked pixels within the sides
    };
    static std::vector<std::vector<ShownBox>> boxesShown(const Screenshot& shot, const qk::RectT<int>& r) {
        const auto ink = [&](int x, int y) { return inked(shot.at(x, y)); };
        std::vector<ShownBox> found;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (!ink(x, y) || ink(x - 1, y) || ink(x, y - 1)) continue;
                int w = 0, h = 0;
                while (x + w < r.x + r.w && ink(x + w, y))
                    ++w;
                while (y + h < r.y + r.h && ink(x, y + h))
                    ++h;
                // A box is at least 4 by 5 pixels; a letter's bowl at a small size can be 4 by 4.
                if (w < 4 || h < 5 || h * 2 < w || h > 2 * w) continue;
                int right = 0, bottom = 0, inside = 0;
                for (int j = 0; j < h; ++j)
                    right += ink(x + w - 1, y + j) || ink(x + w - 2, y + j);
                for (int i = 0; i < w; ++i)
                    bottom += ink(x + i, y + h - 1) || ink(x + i, y + h - 2);
                for (int j = 2; j < h - 2; ++j)
                    for (int i = 2; i < w - 2; ++i)
                        inside += ink(x + i, y + j);
                if (right * 10 < h * 9 || bottom * 10 < w * 9 || inside * 2 > (w - 4) * (h - 4)) continue;
                found.push_back({x, y, w, h, inside});
            }
        std::sort(found.begin(), found.end(),
                  [](const ShownBox& a, const ShownBox& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        std::vector<std::vector<ShownBox>> rows;
        for (const ShownBox& box : found) {
            if (rows.empty() || box.y > rows.back().front().y + 1) rows.emplace_back();
            rows.back().push_back(box);
        }
        for (auto& row : rows)
            std::sort(row.begin(), row.end(), [](const ShownBox& a, const ShownBox& b) { return a.x < b.x; });
        return rows;
    }

    // The widget draws a box for each character of the name no font has,
    // and a row of its pixels shows that many boxes as far apart as the
    // box glyphs (at the drawing's scale), with digits in them.
    testing::AssertionResult drawsBoxes(const zr::ZRWidget& widget, const Missing& m,
                                        const Screenshot& shot) {
        const BoxLine line = boxesDrawnBy(widget, m.boxes);
        std::vector<uint32_t> drawn;
        for (const DrawnBox& b : line.boxes)
            drawn.push_back(b.codePoint);
        std::sort(drawn.begin(), drawn.end());
        std::vector<uint32_t> asked = m.boxes;
        std::sort(asked.begin(), asked.end());
        if (drawn != asked)
            return testing::AssertionFailure()
                   << drawn.size() << " boxes drawn, " << m.boxes.size() << " asked for";
        std::string seen;
        for (const std::vector<ShownBox>& row : boxesShown(shot, widget.getRectInRoot())) {
            seen += " " + std::to_string(row.size());
            if (row.size() != line.boxes.size()) continue;
            const float scale = std::max(1.0f, std::round(float(row[0].w) / float(line.boxes[0].width - 2)));
            bool apart = true;
            // Big enough to read, a box shows its digits (the font's own
            // missing glyph is an empty box).
            for (const ShownBox& box : row)
                apart = apart && (box.h < 16 || box.inside > 0);
            for (size_t i = 1; i < row.size(); ++i)
                apart = apart && std::abs(float(row[i].x - row[i - 1].x) -
                                          scale * (line.boxes[i].x - line.boxes[i - 1].x)) <= 1.5f * scale;
            if (apart) return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "no row of " << line.boxes.size() << " boxes as far apart as drawn; rows of" << seen << " "
               << saveLastFrame(std::string("boxes-") + m.what);
    }
};

TEST_P(MissingGlyphsWindowConcurrent, TheStripListTreeAndNameFieldDrawABoxWhereACharacterNoFontHasStands) {
    for (const Missing& m : kMissing) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(loadNamed(m.text));
        EXPECT_EQ(field->shownText().view(), m.text) << "the whole name fits";
        EXPECT_TRUE(drawsBoxes(*field, m, capture())) << "the strip";
    }
    zra::PresetManager& browser = openBrowser();
    ASSERT_TRUE(browser.isShown()) << saveLastFrame("no-browser");
    for (const Missing& m : kMissing) {
        SCOPED_TRACE(m.what);
        const int bank = bankNamed(m.text), preset = presetNamed(m.text);
        ASSERT_GE(bank, 0);
        browser.selectScope(bank);
        browser.reselect({preset});
        settle(3);
        const Screenshot shot = capture();
        EXPECT_TRUE(drawsBoxes(browser.presetList, m, shot)) << "the list";
        EXPECT_TRUE(drawsBoxes(browser.bankTree, m, shot)) << "the tree";
        EXPECT_TRUE(drawsBoxes(browser.nameField, m, shot)) << "the name field";
    }
}

// The ink of "Ab" ends before the first box and that of "cd" starts after
// the last, each within a space and a letter of it: the boxes take their
// own room and push nothing aside.
TEST_P(MissingGlyphsWindowConcurrent, TextAroundTheBoxesKeepsItsPlace) {
    ASSERT_TRUE(loadNamed(kBetween));
    const Screenshot shot = capture();
    const BoxLine line = boxesDrawnBy(*field);
    ASSERT_EQ(line.boxes.size(), 2u);
    const qk::RectT<int> r = field->getRectInRoot();
    const auto rows = boxesShown(shot, r);
    ASSERT_FALSE(rows.empty()) << saveLastFrame("between");
    ASSERT_EQ(rows[0].size(), 2u) << saveLastFrame("between");
    const ShownBox first = rows[0].front(), last = rows[0].back();
    const float scale = std::max(1.0f, std::round(float(first.w) / float(line.boxes[0].width - 2)));
    const float em = line.em * scale;
    auto columnInked = [&](int x) {
        for (int y = r.y; y < r.y + r.h; ++y)
            if (inked(shot.at(x, y))) return true;
        return false;
    };
    int before = first.x - 1;
    while (before > r.x && !columnInked(before))
        --before;
    int after = last.x + last.w;
    while (after < r.x + r.w && !columnInked(after))
        ++after;
    EXPECT_GT(first.x - before, 1) << saveLastFrame("between");
    // A space and a letter's side bearing, at most.
    EXPECT_LT(float(first.x - before), 1.5f * em + 2.0f)
        << "\"Ab\" ends " << first.x - before << " px before the box";
    EXPECT_GT(after - (last.x + last.w), 1);
    EXPECT_LT(float(after - (last.x + last.w)), 1.5f * em + 2.0f)
        << "\"cd\" starts " << after - (last.x + last.w) << " px after the box " << saveLastFrame("between");
    // Decomposed, the accent DejaVu has sits on its letter: no box at all.
    ASSERT_TRUE(loadNamed(kCafe));
    EXPECT_TRUE(boxesDrawnBy(*field).boxes.empty());
}

// A name of boxes too long for the strip shows the boxes that fit and the
// ellipsis.
TEST_P(MissingGlyphsWindowConcurrent, AnElidedNameOfBoxesShowsThePartThatFits) {
    std::string longName;
    for (int i = 0; i < 60; ++i)
        longName += "\xE0\xA4\xB9";
    field->show(qk::ImmutableString(longName), false);
    settle(3);
    const std::string shown(field->shownText().view());
    ASSERT_GT(shown.size(), 3u * 3) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(shown.substr(0, 3 * 3), longName.substr(0, 3 * 3));
    const Screenshot shot = capture();
    const BoxLine line = boxesDrawnBy(*field);
    ASSERT_EQ(line.boxes.size(), (shown.size() - 3) / 3);
    const auto rows = boxesShown(shot, field->getRectInRoot());
    ASSERT_EQ(rows.size(), 1u) << saveLastFrame("elided");
    EXPECT_EQ(rows[0].size(), line.boxes.size()) << saveLastFrame("elided");
}

INSTANTIATE_TEST_SUITE_P(Modes, MissingGlyphsWindowConcurrent, kModes, modeName);

} // namespace
} // namespace e2e
