/*
 * Gives text area tests a widget whose painting can be read back as plain data. The recording
 * subclass overrides the paint hooks of the real text area, so layout, hit tests and selection run
 * the real code while fills, glyph runs and ellipses land in vectors. The fixture builds that
 * widget with a fixed font; a test sets a text, calls frame() to lay it out for a view, then
 * paints and reads the vectors. The vectors grow until clearPaint() is called, so a test clears
 * them before the paint it wants to check.
 */
#pragma once

#include "platform_fonts.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/process_props.h"

#include <memory>
#include <string>
#include <vector>

namespace zr::test {

// A text area that keeps what it draws instead of drawing it.
class RecordingTextArea : public ZRTextArea {
public:
    struct Run {
        std::string text;
        qk::Vec2T<float> pos;
        qk::Color color;
        Font* font;
        uint32_t lines;
        // Zero when the run has no glyphs, so a zero alone does not prove that a glyph was drawn
        // there.
        float firstGlyphX;
        std::vector<uint32_t> glyphs;
    };
    struct Fill {
        qk::RectT<int> rect;
        qk::Color color;
    };
    std::vector<Run> runs;
    std::vector<Fill> fills;
    std::vector<qk::Vec2T<float>> ellipses;
    std::vector<std::string> events;

    // Leaves events alone: they come from input, not from painting, and would otherwise be lost
    // between paints.
    void clearPaint() {
        runs.clear();
        fills.clear();
        ellipses.clear();
    }
    bool onEvent(const WidgetEvent& event) override {
        // Noted before the base class handles it, so the record does not depend on what the base
        // does with the event.
        if (event.type == EventType::Custom) events.push_back("selection");
        return ZRTextArea::onEvent(event);
    }

protected:
    void paintFill(DrawList*, const qk::RectT<int>& rect, qk::Color color) override { fills.push_back({rect, color}); }
    void paintGlyphs(DrawList*, qk::Vec2T<float> pos, const TextPaintConfig& config,
                     std::span<const PositionedGlyph> glyphs, std::string_view text) override {
        // The font is kept as a raw pointer, good for comparing with f16 while the fonts live.
        // Just the low four decoration bits are kept.
        runs.push_back({std::string(text), pos, config.color, config.font.get(), config.decoration.flags & 0xF,
                        glyphs.empty() ? 0.0f : glyphs.front().x, glyphIds(glyphs)});
    }
    static std::vector<uint32_t> glyphIds(std::span<const PositionedGlyph> glyphs) {
        std::vector<uint32_t> ids;
        for (const PositionedGlyph& g : glyphs)
            ids.push_back(uint32_t(g.glyph));
        return ids;
    }
    void paintEllipsis(DrawList*, qk::Vec2T<float> pos, const TextPaintConfig&) override { ellipses.push_back(pos); }
    // Highlight backgrounds are dropped, so they do not appear in fills.
    void paintHighlightBackground(const Highlighter&, int&, FontStash::ByteIndexRange, FontStash::ByteIndexRange,
                                  const GlyphRow&, std::span<const int>, qk::Vec2T<int>, int, DrawList*) override {}
};

// A parent that applies every scroll correction its children report.
class ScrollTaker : public ZRWidget {
public:
    bool onScrollCorrection(ZRWidget*, qk::Vec2T<int> delta) override {
        corrections.push_back(delta);
        return true;
    }
    std::vector<qk::Vec2T<int>> corrections;
};

// A text area with a 16 px DejaVu Sans from the fixed font set.
class TextAreaFixture : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        f16 = font("DejaVu Sans", 16.0f);
        ASSERT_TRUE(f16) << "the fixed font set has no DejaVu Sans";
        area = std::make_unique<RecordingTextArea>();
        area->updateFont(f16, false);
        // Uses the snap the area itself reports, the same value that config() puts into its
        // measurements.
        area->syncPixelSnap(uint32_t(area->textPixelSnap()));
    }
    void TearDown() override {
        // The scroller holds a plain pointer to the area, so the child is detached before either
        // of them is destroyed.
        if (scroller) scroller->removeChild(area.get());
        area.reset();
        scroller.reset();
        f16 = FontPtr(); // fonts go with the manager

        PlatformFontFixture::TearDown();
    }
    void attachScroller() {
        scroller = std::make_unique<ScrollTaker>();
        // Ownership stays with the area member; the parent is handed the bare pointer.
        scroller->addChildRelative(area.get(), WidgetZRel::After, nullptr);
    }
    void set(std::string_view text) { area->setText(qk::ImmutableString(text)); }
    // One frame with the widget w wide and the view h high at scroll y.
    void frame(int w, int h, int scrollY = 0) {
        // The height covers the scrolled view and does not shrink below the current one: after a
        // frame with h 200 at scroll 1000 the widget is at least 1200 high, and a later frame at
        // scroll 0 keeps that.
        area->setRect(0, 0, w, std::max(h + scrollY, area->getRect().h));
        ProcessProps props;
        props.visibleRect = {0, scrollY, w, h};
        area->onProcess(props);
    }
    TextPaintConfig config() const {
        TextPaintConfig c = FontStash::makeTextConfig(f16, 0x11);
        // Without the same snap, width() could differ from the positions the area paints at.
        c.pixelSnap = uint32_t(area->textPixelSnap());
        return c;
    }
    float width(std::string_view s) const { return FontStash::textWidth(config(), s); }
    int lineH() const { return area->getLineHeightPixels(); }
    std::vector<std::string> docLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < area->getNumDocLines(); ++i)
            out.emplace_back(area->getDocLineStr(i));
        return out;
    }
    std::vector<std::string> displayLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < area->getNumDisplayLines(); ++i)
            out.emplace_back(area->getDisplayLineStr(i));
        return out;
    }

    FontPtr f16;
    std::unique_ptr<RecordingTextArea> area;
    std::unique_ptr<ScrollTaker> scroller;
};

} // namespace zr::test
