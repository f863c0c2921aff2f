#include "harfbuzz_reference.h"
#include "qk/string/utf8.h"
#include "recorded_glyphs.h"
#include "zr/graphics/font/font.h"
#include "zr/text/zr_text_area.h"
#include "zra/presets/preset_save_dialog.h"
// Last: it brings the Xlib headers, whose macros break later ones.
#include "named_banks_window.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Preset, bank and tag names in the world's scripts in the instrument's
// whole editor: the glyph runs the strip, the browser and the save dialog
// record for the renderer are the glyphs HarfBuzz and FriBidi give for the
// same text in the same font files and size, in their order (right to
// left where the text runs so).

namespace e2e {
namespace {

using zr::test::DrawnGlyph;

struct Name {
    const char* what;
    std::string_view text;
    bool rightToLeft;
};
const Name kNames[] = {
    {"hebrew", zr::test::kHebrewBass, true},
    {"arabic with latin and digits", zr::test::kArabicLead, true},
    {"devanagari", zr::test::kHindi, false},
    {"thai", zr::test::kThaiWater, false},
    {"thumb with skin tone", zr::test::kThumbWithSkinTone, false},
    {"family", zr::test::kFamily, false},
    {"decomposed cafe", zr::test::kDecomposedCafe, false},
    {"decomposed hangul", zr::test::kDecomposedHangul, false},
};

// Rows snap glyphs to whole pixels: two of them may each move half a pixel.
constexpr float kSnapped = 1.01f;

class ShapedNamesWindowConcurrent : public NamedBanksWindowConcurrent {
protected:
    ShapedNamesWindowConcurrent() {
        for (const Name& n : kNames)
            names.push_back(n.text);
    }

    // Whether one of the lines the widget recorded in the last frame is
    // HarfBuzz's of the text in the line's font, and, for a name written
    // from right to left, runs leftwards from its first character as
    // recorded; the lines it drew otherwise.
    testing::AssertionResult drawsShaped(const zr::ZRWidget* widget, std::string_view text, const Name& name) {
        if (widget == nullptr) return testing::AssertionFailure() << "no widget";
        const std::vector<RecordedRun> runs =
            joinedLines(runsDrawnBy(recordedGlyphRuns(vgContext, *context, *viewport), *widget));
        testing::AssertionResult result = testing::AssertionFailure()
                                          << "\"" << text << "\": none of " << runs.size() << " lines drawn is HarfBuzz's";
        for (const RecordedRun& run : runs) {
            if (run.font == nullptr) continue;
            const std::vector<DrawnGlyph> ours = zr::test::drawnGlyphs(*run.font, run.glyphs);
            const testing::AssertionResult same =
                zr::test::sameGlyphs(ours, zr::test::referenceGlyphs(*run.font, text), kSnapped, true);
            if (same && name.rightToLeft && !(ours.front().x > ours.back().x))
                return testing::AssertionFailure() << "\"" << text << "\" runs left to right";
            if (same) return same;
            result << same.message();
        }
        return result << " " << saveLastFrame("shaped");
    }
};

TEST_P(ShapedNamesWindowConcurrent, TheStripDrawsALoadedNameAsHarfBuzzShapesIt) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        ASSERT_TRUE(loadNamed(n.text));
        ASSERT_EQ(field->shownText().view(), n.text) << "the whole name fits";
        EXPECT_TRUE(drawsShaped(field, n.text, n));
    }
}

TEST_P(ShapedNamesWindowConcurrent, TheBrowsersTreeListChipsNameAndStatusLineDrawNamesAsHarfBuzzShapesThem) {
    zra::PresetManager& browser = openBrowser();
    ASSERT_TRUE(browser.isShown()) << saveLastFrame("no-browser");
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const int bank = bankNamed(n.text), preset = presetNamed(n.text);
        ASSERT_GE(bank, 0);
        ASSERT_GE(preset, 0);
        // The bank as its tree row reads, with its count.
        const std::string treeRow = browser.bankSource.textOf(browser.bankSource.indexOfBank(bank));
        ASSERT_EQ(treeRow.find(n.text), 0u) << treeRow;
        browser.selectScope(bank);
        browser.reselect({preset});
        settle(3);
        EXPECT_TRUE(drawsShaped(&browser.bankTree, treeRow, n)) << "the bank tree";
        EXPECT_TRUE(drawsShaped(&browser.presetList, n.text, n)) << "the list's row";
        const std::string status(browser.statusLabel.getText().view());
        EXPECT_EQ(status.find(n.text), 0u) << status;
        EXPECT_TRUE(drawsShaped(&browser.statusLabel, status, n)) << "the status line";
        EXPECT_EQ(browser.nameField.text(), n.text);
        EXPECT_TRUE(drawsShaped(&browser.nameField, n.text, n)) << "the details' name field";
        // The chip that tags the selected preset with its own name.
        const zr::ZRButton* chip = nullptr;
        for (const zr::ZRButton* c : browser.tagToggles)
            if (c->getText().view() == n.text) chip = c;
        ASSERT_NE(chip, nullptr);
        // Sized by its characters, it starts inside the pane (sized by its
        // bytes, the later names' chips fell below it).
        const qk::RectT<int> at = chip->getRectInRoot(), pane = browser.detailsPane.getRectInRoot();
        EXPECT_GT(at.w, 0);
        EXPECT_LE(at.x + at.w, pane.x + pane.w);
        EXPECT_LT(at.y, pane.y + pane.h);
        EXPECT_TRUE(drawsShaped(chip, n.text, n)) << "the tag chip";
    }
}

TEST_P(ShapedNamesWindowConcurrent, TheSaveDialogsNameFieldAndChipsDrawNamesAsHarfBuzzShapesThem) {
    root->openSaveDialog();
    settleAnimations();
    zra::PresetSaveDialog* dialog = root->saveDialog;
    ASSERT_NE(dialog, nullptr);
    int thumbChip = 0, familyChip = -1;
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), &dialog->nameField) << saveLastFrame("no-dialog");
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        // Typed over the whole name the field holds, a character at a time.
        dialog->nameField.engine().selectionSelectAll();
        int at = 0;
        while (at < int(n.text.size()))
            character(int(qk::utf8::decodeNext(n.text.data(), &at, int(n.text.size()))), false, 0);
        settle(3);
        ASSERT_EQ(dialog->nameField.text(), n.text);
        EXPECT_TRUE(drawsShaped(&dialog->nameField, n.text, n));
        const zr::ZRButton* chip = nullptr;
        for (const zr::ZRButton* c : dialog->tagToggles)
            if (c->getText().view() == n.text) chip = c;
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(drawsShaped(chip, n.text, n)) << "the tag chip";
        if (n.text == zr::test::kThumbWithSkinTone) thumbChip = chip->getRect().w;
        if (n.text == zr::test::kFamily) familyChip = chip->getRect().w;
    }
    // One picture each (8 and 25 bytes), the two emoji's chips are as wide.
    EXPECT_EQ(thumbChip, familyChip);
}

// A name written from right to left starts at the right of the strip, of
// its row in the list and of its bank's row in the tree, as a paragraph of
// automatic direction does; the others start at the left.
TEST_P(ShapedNamesWindowConcurrent, RightToLeftNamesStartAtTheRightOfTheStripTheListAndTheTree) {
    // Where the widget drew its longest line, against its own width.
    const auto startsAtItsEnd = [&](const zr::ZRWidget* w, const Name& n) {
        if (w == nullptr) return testing::AssertionFailure() << "no widget";
        const RecordedRun* line = nullptr;
        const std::vector<RecordedRun> runs = joinedLines(runsDrawnBy(recordedGlyphRuns(vgContext, *context, *viewport), *w));
        for (const RecordedRun& run : runs)
            if (run.font != nullptr && (line == nullptr || run.glyphs.size() > line->glyphs.size())) line = &run;
        if (line == nullptr || line->glyphs.empty()) return testing::AssertionFailure() << "no line drawn";
        float first = 1e9f, last = -1e9f;
        for (const zr::PositionedGlyph& g : line->glyphs) {
            const float x = line->x + g.x;
            const float advance =
                float(line->font->face->glyphCache.glyphs[g.glyph].advance) * line->font->scale;
            first = std::min(first, x);
            last = std::max(last, x + advance);
        }
        const float left = first, right = float(w->getRect().w) - last;
        if ((right < left) == n.rightToLeft) return testing::AssertionSuccess();
        return testing::AssertionFailure() << left << " free on the left, " << right << " on the right "
                                           << saveLastFrame(std::string("aligned-") + n.what);
    };
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        ASSERT_TRUE(loadNamed(n.text));
        EXPECT_TRUE(startsAtItsEnd(field, n)) << "the strip";
    }
    zra::PresetManager& browser = openBrowser();
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const int bank = bankNamed(n.text);
        browser.selectScope(bank);
        browser.reselect({presetNamed(n.text)});
        settle(3);
        EXPECT_TRUE(startsAtItsEnd(findFirst<zr::ZRTextArea>(browser.presetList.getRowWidget(0)), n)) << "the list";
        zr::ZRWidget* treeRow = browser.bankTree.getRowWidget(browser.bankSource.indexOfBank(bank));
        EXPECT_TRUE(startsAtItsEnd(findFirst<zr::ZRTextArea>(treeRow), n)) << "the tree";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShapedNamesWindowConcurrent, kModes, modeName);

} // namespace
} // namespace e2e
