/*
 * Records what a StyleEdit asks of its owner and sets up an editor wired to that recorder. A test
 * drives the editor through the fixture's helpers, then reads the listener's counters and lists to
 * see what was drawn, scrolled or reported. Paint records pile up across paints until clearPaint()
 * is called, so a test that looks at one paint clears them first. The helpers speak in global byte
 * offsets, while the editor itself keeps a block and an offset within it.
 */
#pragma once

#include "edit_script.h"
#include "platform_fonts.h"
#include "qk/string/utf8.h"
#include <cmath>
#include <memory>
#include "zr/graphics/font/font_stash.h"
#include "zr/text/style_edit.h"

#include <string>
#include <vector>

namespace zr::test {

// Keeps every call the engine makes on its owner, in order.
class RecordingListener : public StyleEditListener {
public:
    struct Run {
        qk::Vec2T<float> pos;
        // Not owned; usable only while the font itself lives.
        Font* font;
        qk::Color color;
        std::string text;
    };
    struct Fill {
        qk::RectT<int> rect;
        qk::Color color;
    };

    void onChange() override { ++changes; }
    bool onEnter() override {
        // The editor gets enterResult as the answer, so a test sets that field first to choose it.
        ++enters;
        return enterResult;
    }
    void invalidate(const qk::RectT<int>&) override { ++invalidations; }
    void drawString(DrawList*, qk::Vec2T<float> pos, Font* font, qk::Color color, std::string_view text) override {
        // The text is copied because the view need not outlive the call.
        runs.push_back({pos, font, color, std::string(text)});
        // Text adds S and selection backgrounds add B, so the string shows which was painted
        // first: "BS" is a background under its text.
        order += 'S';
    }
    void drawCaretString(DrawList*, qk::Vec2T<float> pos, Font* font, std::string_view text) override {
        // This call carries no colour, so the field is filled with 0 and means nothing here.
        caretStrings.push_back({pos, font, qk::Color{0u}, std::string(text)});
    }
    void drawRect(DrawList*, const qk::RectT<int>&, qk::Color, float) override {}
    void drawRectFill(DrawList*, const qk::RectT<int>& r, qk::Color c) override { fills.push_back({r, c}); }
    void drawTextSelectionBg(DrawList*, const qk::RectT<int>& r, qk::Color) override {
        selections.push_back(r);
        order += 'B';
    }
    void drawContentSelectionFg(DrawList*, const qk::RectT<int>&, qk::Color) override {}
    void drawGutterBg(DrawList*, const qk::RectT<int>& r) override { gutters.push_back(r); }
    void drawCaret(DrawList*, const qk::RectT<int>& r) override { carets.push_back(r); }
    void scroll(qk::Vec2T<int> delta, bool) override { scrolls.push_back(delta); }
    void contentSizeChanged() override { ++sizeChanges; }
    void caretBlinkStart() override { ++blinkStarts; }
    void caretBlinkStop() override { ++blinkStops; }
    void onSelectionStart(bool) override { ++selectionStarts; }

    // Empties only what painting fills. Counters, scrolls and paste problems keep growing until a
    // test resets them itself.
    void clearPaint() {
        runs.clear();
        caretStrings.clear();
        fills.clear();
        selections.clear();
        carets.clear();
        gutters.clear();
        order.clear();
    }

    void onPasteProblem(std::string_view problem) override { pasteProblems.emplace_back(problem); }

    std::vector<std::string> pasteProblems;
    int changes = 0, enters = 0, invalidations = 0, sizeChanges = 0;
    int blinkStarts = 0, blinkStops = 0, selectionStarts = 0;
    bool enterResult = false;
    std::vector<Run> runs, caretStrings;
    std::vector<Fill> fills;
    std::vector<qk::RectT<int>> selections, carets, gutters;
    std::vector<qk::Vec2T<int>> scrolls;
    std::string order;
};

// An engine with a 16 px DejaVu Sans from the fixed font set, a 400 x 300
// layout area and a recording owner.
class StyleEditFixture : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        edit = std::make_unique<StyleEdit>();
        // Attached before the font and layout are set, so any calls those cause are recorded
        // before the test body starts.
        edit->setListener(&listener);
        edit->setMultiline(true);
        spec.setFontFamily("DejaVu Sans");
        spec.setSize(16.0f);
        edit->setFont(spec);
        edit->setLayoutSize(400, 300);
        // Stops here because the width and line height helpers measure with this font.
        ASSERT_TRUE(edit->font) << "the fixed font set has no DejaVu Sans";
    }
    void TearDown() override {
        // The editor goes before the base fixture takes down the fonts it was using.
        edit.reset();
        PlatformFontFixture::TearDown();
    }

    std::string text() const {
        qk::ImmutableString out;
        edit->getText(out);
        return out.toString();
    }
    // The text of each block with its break still attached: "a\nb" gives "a\n" and "b".
    std::vector<std::string> blocks() const {
        std::vector<std::string> out;
        for (TextBlock* b = edit->firstBlock(); b != nullptr; b = b->nextBlock())
            out.emplace_back(b->str.view());
        return out;
    }
    void type(std::string_view utf8) {
        // decodeNext() moves pos past one whole character, so a multi-byte letter arrives as a
        // single keyChar() call.
        int pos = 0;
        while (pos < int(utf8.size()))
            edit->keyChar(int(qk::utf8::decodeNext(utf8.data(), &pos, int(utf8.size()))), 0);
    }
    void set(std::string_view t, CaretPos pos = CaretPosBegin) { edit->setText(qk::ImmutableString(t), pos); }
    // Global offsets at a line start mean that line, not the previous end.
    void moveTo(int gofs) { edit->caretSetGlobalOfs(gofs, true, true); }
    int caret() const { return edit->caretGetGlobalOfs(); }
    std::pair<int, int> sel() const {
        // The pair -1, -1 stands for no selection, as real offsets start at 0.
        if (!edit->selectionIsSelected()) return {-1, -1};
        return {edit->textOfsGetGlobalOfs(edit->selection.start), edit->textOfsGetGlobalOfs(edit->selection.stop)};
    }
    float width(std::string_view s) const {
        TextPaintConfig config(edit->font);
        return FontStash::textWidth(config, s);
    }
    // A point in the owner's view at the middle of line `line`, x pixels in.
    qk::Vec2T<int> at(int x, int line) const {
        const int lh = edit->calculateLineHeight(edit->font.get());
        return {x, line * lh + lh / 2};
    }

    RecordingListener listener;
    std::unique_ptr<StyleEdit> edit;
    FontSpec spec;
};

} // namespace zr::test
