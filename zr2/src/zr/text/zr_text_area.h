/*
 * Declares the state a text widget keeps between frames and the steps that turn it into painted
 * lines. Wrapped lines, style changes and the selection are all byte offsets into one laid-out
 * string, so painting can compare them directly. A paint needs a font, document lines and, with
 * word wrap, a filled window of wrapped lines; without them it draws nothing. Fills, glyphs, dots
 * and highlights go out through virtual methods.
 */
#pragma once

#include "zr/controls/text_enums.h"
#include "zr/graphics/font/context_highlighter.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/highlighter.h"
#include "zr/graphics/font/syntax_style_highlighter.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/text/text_context_menu.h"
#include "zr/text/text_format.h"
#include "zr/text/text_select_source.h"
#include "zr/text/wrap_count_tree.h"
#include "zr/widget/zr_widget.h"

#include <array>
#include <span>
#include <vector>

namespace zr {

// Any value but None makes the selection source hand out displayText in place of text.
enum class TextFormatType : uint8_t { None = 0, Minecraft = 1, BBCode = 2, Discord = 3, Ansi = 4 };
// 2 centres the text block, 3 puts it at the bottom, anything else the top.
using TextVAlign = uint8_t;

// One style of a painted byte range; holds until the next change.
struct StyleChange {
    // A plain pointer: whatever fills the list must see that the font outlives the paint. The base
    // style borrows it from the widget's own font.
    Font* font = nullptr;
    qk::Color color;
    TextDecoration decoration;
    // A byte offset into the laid-out text, not into a line; paintLine subtracts the line's start.
    // The list has to be sorted by it, as the lookup stops at the first start beyond the byte it
    // wants.
    int32_t start = 0;
};

// Carries one highlight layer into a paint. onPaint takes startIndex from findStartIndex at the
// first painted byte and uses it to seed a running index that goes on from line to line.
struct HighlightAndStart {
    const Highlighter* highlighter = nullptr;
    int startIndex = 0;
};

// Read-only multi-line text: optional inline markup, word wrap over a
// window of display lines, lazy measurement, mouse selection, highlights.
class ZRTextArea : public ZRWidget, public TextSelectSource {
    ZR_TYPED_OBJECT(ZRTextArea, ZRWidget)
    ZR_IMPLEMENTS_INTERFACE(ZRTextArea, TextSelectSource)

public:
    // Holds no length, unlike WrapLine, so a line's end has to be derived from something else.
    struct DocLine {
        int32_t start = 0;
        float width = 0.0f; // unscaled; 0: not measured
        int32_t wrapCount = 0;
        uint32_t widthId = 0;
    };
    // One piece of a document line after wrapping, with docLine pointing back to the line it was
    // cut from. onPaint reads docLine of the first piece in the window to learn which display line
    // the window begins with.
    struct WrapLine {
        int32_t start = 0;
        int32_t length = 0;
        int32_t docLine = 0;
        int32_t width = 0;
    };
    // The items of the context menu and the scratch vectors of painting,
    // one per UI context.
    struct ContextState {
        using MenuEntry = TextContextMenuEntry;
        std::vector<MenuEntry> menuItems;
        // onPaint keeps a view of the finished list for the whole paint, so nothing may refill
        // either vector until the last line is drawn.
        std::vector<StyleChange> changes, changesScratch;
        // Cleared for each painted line. The index is a byte counted from the line's start, the
        // value a glyph index in that line's row.
        std::vector<int> byteToGlyph;
    };
    static constexpr uint32_t kMenuDisabled = 0x20;
    static constexpr ZRID kSelectionEventId = makeZRID("selection");

    ZRTextArea();
    ~ZRTextArea() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    // The vectors in it are reused by other text areas of the same context, so what one paint
    // leaves there means nothing to the next.
    static ContextState& contextState();

    std::string_view cssTypeName() const override { return "ZRTextArea"; }
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* drawList, PaintProps& props, const qk::RectT<int>& clip) override;
    void onFontChanged() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;
    MouseCursor onGetMouseCursor() override;
    void setText(const qk::ImmutableString& value) override;
    qk::ImmutableString getText() const override { return text; }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }
    void setTextAlign(TextAlign value) override;
    TextAlign getTextAlign() const override { return textAlign; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    // TextSelectSource
    ZRWidget* getTextSelectSourceWidget() override { return this; }
    void textSelectAll() override;
    void textSelectNone() override;
    int textSelectGetTextOffset(qk::Vec2T<int> point) override;
    void textSelectOffsetToEnd(int offset) override;
    void textSelectSet(int start, int end) override;
    bool textSelectGet(int& start, int& end) override;
    // Selections are offsets into the text as shown, without its markup.
    qk::ImmutableString getTextSelectSourceText() override {
        // If "<b>hi</b>" is shown as "hi", the selection 0 to 2 covers all of it, while the same
        // offsets in the source would give "<b".
        return textFormatType != TextFormatType::None ? displayText : text;
    }

    // Text model
    std::string_view layoutText() const;
    void resetTextState(bool clearFonts);
    void rebuildDisplayText();
    void setTextFormatType(TextFormatType type);
    TextFormatType getTextFormatType() const { return textFormatType; }
    const std::vector<TextFormatRun>& getFormatRuns() const { return formatRuns; }
    int getNumDocLines() const { return int(docLines.size()); }
    std::string_view getDocLineStr(int index) const;
    const DocLine* getDocLine(int index) const;
    int getLineHeightPixels() const;
    qk::Vec2T<int> getTextSize() const;
    qk::RectT<int> getTextRect() const;
    qk::Vec2T<int> getPaddedTextSize() const;
    qk::RectT<int> getPaddedTextRect() const;
    int getMeasuredLineCount() const { return measuredLineCount; }
    // Lines measured since construction; tests read it to see that unseen
    // lines stay unmeasured.
    int64_t getTotalMeasureCount() const { return totalMeasureCount; }
    const FontPtr& getCurrentFont() const { return font; }

    bool validateFont(bool reportScroll);
    void updateFont(const FontPtr& newFont, bool reportScroll);
    // onPaint calls this when the paint's value differs from the stored one, and has to do so
    // before it copies pixelSnap into the config that lays out the glyphs.
    void syncPixelSnap(uint32_t snap);
    void invalidateLineMeasurements();
    bool validateRows();
    void makeDocLines(int measureBudget);
    void updateDocLineWidths(int measureBudget);
    bool checkMeasureDocLine(int index, TextPaintConfig& config);

    // Display lines and word wrap
    void setWordWrap(bool on);
    bool getWordWrap() const { return wordWrap; }
    void setLineHeight(float factor);
    float getLineHeight() const { return lineHeight; }
    int getNumDisplayLines() const;
    int docLineToDisplayLine(int docLine) const;
    int displayLineToDocLine(int displayLine) const;
    std::string_view getDisplayLineStr(int displayLine) const;
    std::string_view getWrapLineStr(int displayLine) const;
    std::string_view getWrapLineStr(int displayLine, int firstDisplayLine) const;
    int displayLineFromByte(int byte);
    void visibleLinesByteRange(int& from, int& to) const;
    int calculateNumWrapLines(int width);
    int wrapLinesForward(int width, std::vector<WrapLine>& out, int firstDoc, int maxLines);
    int wrapLinesBackward(int width, std::vector<WrapLine>& out, int lastDoc, int maxLines);
    int wrapLinesCount(int width, int maxLines, int& lastDoc);
    // Wraps one document line into out and records its count; lines that
    // fit with `margin` pixels to spare are not broken.
    int wrapDocLine(TextPaintConfig& config, int docLine, int width, uint32_t key, float margin,
                    std::vector<WrapLine>& out);
    int breakDocLine(const TextPaintConfig& config, std::string_view line, const DocLine& doc, int docIndex,
                     int width, std::vector<WrapLine>& out) const;
    static void setWrapLines(std::span<const WrapLine> forward, std::span<const WrapLine> backward,
                             std::vector<WrapLine>& out);
    bool validateWordWrap();
    bool validateWordWrap(qk::RectT<int>& rect);
    void validateUnwrapped();
    void compensateSwitchOnWrap(bool report);
    void compensateSwitchOffWrap(bool report);
    void compensateLineHeightChange(int oldPixels, bool report);
    uint32_t getWidthId(int width) const;
    const std::vector<WrapLine>& getWrapWindow() const { return wrapLines; }
    const qk::RectT<int>& getVisibleRect() const { return visibleRect; }
    // A scrolling owner places the visible part before each frame.
    void setVisibleRectOrigin(qk::Vec2T<int> origin) {
        // Only the position moves; the size stays, and no wrapping or measuring is started here.
        visibleRect.x = origin.x;
        visibleRect.y = origin.y;
    }
    int getPendingScrollCorrection() const { return pendingScrollCorrection; }
    int getWrapWidth() const { return wrapWidth; }
    // The scroll position in pixels. onPaint moves the drawing by its negative and adds it to the
    // clip to find the lines in view.
    qk::Vec2T<int> contentOffset;

    // Hit testing and selection
    int verticalAlignOffsetY() const;
    int alignOffsetX(int lineWidth) const;
    bool isPointOverText(qk::Vec2T<int> p) const;
    int byteIndexFromPoint(qk::Vec2T<int> p, int& displayLine) const;
    int byteIndexFromPoint(qk::Vec2T<int> p) const {
        int line;
        return byteIndexFromPoint(p, line);
    }
    void setSelection(int a, int b);
    std::pair<int, int> getSelectionRange() const { return {selectionStart, selectionEnd}; }
    qk::ImmutableString getSelection() const;
    bool textSelectCopy();
    void setTextSelectable(bool on);
    bool getTextSelectable() const { return textSelectable; }
    bool isTextSelectable() const { return textSelectable; }
    void setUseTextSelectArea(bool on);
    bool getUseTextSelectArea() const { return useTextSelectArea; }
    bool mouseSelectStart(qk::Vec2T<int> p, MouseButton button, ModifierKeys modifiers, bool touch);
    bool doubleClick(qk::Vec2T<int> p);
    bool tripleClick(qk::Vec2T<int> p);
    bool mouseSelectUpdate(qk::Vec2T<int> p);
    bool mouseSelectUpdate();
    bool mouseSelectStop();
    bool isMouseSelecting() const { return mouseSelecting; }
    void mouseSelectScroll();
    static int getSelectionScrollSpeed(int pos, int low, int high, uint16_t dpi, double deltaSeconds);
    // The context menu's entries with their states for this widget, as
    // they are set before each showing.
    std::span<const ContextState::MenuEntry> prepareContextMenu();
    bool showContextMenu(qk::Vec2T<int> p);
    static bool isWordbreak(uint8_t c);

    // Style runs and highlights
    void setSearchResults(std::span<const TextRange> ranges);
    void setSearchResults2(std::span<const TextRange> ranges);
    void appendSearchResults(std::span<const TextRange> ranges);
    void prependSearchResults(std::span<const TextRange> ranges);
    void setContextHighlighting(bool on);
    // The stored flag is the inverse, so its default of false means that the highlighting is on.
    bool getContextHighlighting() const { return !contextHighlightOff; }
    Font* getFormatFont(bool bold, bool italic);
    void clearFormatFonts();
    StyleChange makeFormattingStyle(const TextFormatRun& run, const StyleChange& base);
    void generateStyleChangesFormatting(int from, int to, std::vector<StyleChange>& out, const StyleChange& base);
    void generateStyleChangesSyntax(int from, int to, std::vector<StyleChange>& out, const StyleChange& base);
    // The changes cover the bytes from `from` to `to`, on top of base. onPaint works with the
    // returned reference and does not assume which of the two vectors holds the result.
    std::vector<StyleChange>& generateStyleChanges(std::span<const HighlightAndStart> layers, int from, int to,
                                                   std::vector<StyleChange>& out, std::vector<StyleChange>& scratch,
                                                   const StyleChange& base);
    Highlighter& getSearchHighlighter() { return searchHighlighter; }
    Highlighter& getExtraHighlighter() { return extraHighlighter; }
    SyntaxStyleHighlighter& getSyntaxHighlighter() { return syntaxHighlighter; }
    ContextHighlighter& getContextHighlighter() { return contextHighlighter; }
    qk::Color getSelectionColor(const PaintProps& props) const;

    // Properties
    void setMultiline(bool on) { multiline = on; }
    bool getMultiline() const { return multiline; }
    void setSqueezable(bool on);
    bool getSqueezable() const { return squeezable; }
    bool isSqueezable() const { return squeezable; }
    void setTabSpaces(uint8_t spaces);
    uint8_t getTabSpaces() const { return tabSpaces; }
    void setOverflowEllipsis(bool on);
    bool getOverflowEllipsis() const { return overflowEllipsis; }
    void setEllipsisMode(TextEllipsisMode mode);
    TextEllipsisMode getEllipsisMode() const { return ellipsisMode; }
    void setVerticalAlign(TextVAlign align);
    TextVAlign getVerticalAlign() const { return verticalAlign; }
    // Left-aligned lines that run right to left (their first strong
    // character says so) are aligned right instead: where such text starts.
    void setAlignByDirection(bool on) { alignByDirection = on; }
    bool getAlignByDirection() const { return alignByDirection; }

protected:
    // Every draw of the text area goes through these, so that a subclass
    // can record what is drawn.
    virtual void paintFill(DrawList* drawList, const qk::RectT<int>& rect, qk::Color color);
    // Called once for each style run that has glyphs. pos is the origin of the line, not of the
    // run, because the glyphs keep their x within the whole row. The base version makes no use of
    // text; an override can tell from it which bytes are drawn.
    virtual void paintGlyphs(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config,
                             std::span<const PositionedGlyph> glyphs, std::string_view text);
    // Comes after the glyphs of a line that was cut, in the widget's base colour and decoration
    // and not in those of the run beside it.
    virtual void paintEllipsis(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config);
    // Called once per layer and line, before the glyphs. line and visible count bytes from the
    // start of the whole text, while byteToGlyph counts from the start of the line. rangeIndex is
    // passed by reference, so that a layer can go on where the previous line left it.
    virtual void paintHighlightBackground(const Highlighter& highlighter, int& rangeIndex,
                                          FontStash::ByteIndexRange line, FontStash::ByteIndexRange visible,
                                          const GlyphRow& row, std::span<const int> byteToGlyph,
                                          qk::Vec2T<int> pos, int height, DrawList* drawList);

private:
    struct LineMeasure;
    // What it holds lives on the stack of one onPaint call, so no reference to it may be kept
    // longer.
    struct PaintPass;
    // The line paintLine draws, for the highlights of a shaped one.
    std::string_view paintedLine;
    // Null outside a paint. Without it paintHighlightBackground takes the route for unshaped text.
    const TextPaintConfig* paintedConfig = nullptr;
    void clearLinesAndSelection();
    void notifySelection();
    TextPaintConfig measureConfig() const;
    float measureLine(const TextPaintConfig& config, int index, int& glyphs);
    int textPixelWidth() const;
    int lineWidthPixels(int displayLine) const;
    // Returns the byte where the line starts in the laid-out text and puts its size into length.
    // paintLine skips a line whose length is 0.
    int displayLineStart(int displayLine, int& length) const;
    qk::Vec2T<int> reportScroll(qk::Vec2T<int> delta);
    void rewrapFor(int width);
    void paintLine(PaintPass& pass, int displayLine);
    // Returns a count of bytes from the line's start; 0 means that only the dots are left.
    static int shapedEllipsisCut(const TextPaintConfig& config, std::string_view line, float room);

    qk::RectT<int> visibleRect;
    WrapCountTree wrapCountTree;
    ContextHighlighter contextHighlighter;
    // The layers are painted in the order searchHighlighter, searchHighlighter2, the context
    // highlighter's, extraHighlighter, so where backgrounds overlap the later one lies on top.
    Highlighter searchHighlighter;
    Highlighter searchHighlighter2;
    Highlighter extraHighlighter;
    SyntaxStyleHighlighter syntaxHighlighter;
    qk::ImmutableString text;
    qk::ImmutableString displayText;
    std::vector<TextFormatRun> formatRuns;
    // Without word wrap a display line is a document line, and the last index here limits what is
    // painted.
    std::vector<DocLine> docLines;
    // With word wrap onPaint returns early while this is empty, since it reads the first entry to
    // place the window.
    std::vector<WrapLine> wrapLines;
    FontPtr font;
    std::array<FontPtr, 4> formatFonts;
    int firstVisibleDocLine = 0;
    int firstVisibleDisplayLine = 0;
    // onPaint adds this to the vertical scroll shift, so the content moves by it while
    // contentOffset itself stays unchanged.
    int pendingScrollCorrection = 0;
    int measuredLineCount = 0;
    int wrapWidth = 0;
    float maxLineWidth = 0.0f;
    int maxLineGlyphCount = 0;
    // A factor, not pixels; getLineHeightPixels gives the pixel height, and the baseline is worked
    // out from this factor.
    float lineHeight = 1.0f;
    // A half-open byte range; a negative start means no selection. The end may lie past a line's
    // last byte to take in its break: for a line of 5 bytes starting at 10, an end of 16 covers
    // the break at byte 15.
    int selectionStart = -1, selectionEnd = -1;
    int anchorStart = -1, anchorEnd = -1;
    // Wins over styleTextAlign unless it is Undefined. An ellipsis at the start of the lines
    // overrides both with Right.
    TextAlign textAlign = TextAlign::Undefined;
    // Overwritten from the paint properties by each paint that gets as far as drawing lines.
    TextAlign styleTextAlign = TextAlign::Undefined;
    TextVAlign verticalAlign = 0;
    TextFormatType textFormatType = TextFormatType::None;
    uint8_t tabSpaces = 0;
    uint32_t pixelSnap = 2;
    bool multiline = true;
    bool wordWrap = false;
    bool squeezable = false;
    bool textSelectable = true;
    bool fontValid = false;
    bool mouseSelecting = false;
    bool useTextSelectArea = true;
    bool contextHighlightOff = false;
    bool overflowEllipsis = false;
    bool alignByDirection = false;
    // Has an effect only while overflowEllipsis is on. End drops the tail of a line and Start
    // drops its head.
    TextEllipsisMode ellipsisMode = TextEllipsisMode::End;
    int64_t totalMeasureCount = 0;
};

} // namespace zr
