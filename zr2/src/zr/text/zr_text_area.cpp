#include "zr/text/zr_text_area.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace zr {

namespace {

constexpr int kEagerMeasureLines = 10;
constexpr uint32_t kMeasureFlags = 0x11;

// A line's width and glyph count against the widest so far: a quarter
// pixel per glyph is allowed for snapping, so many narrow glyphs can win.
float lineScore(float width, int glyphs) { return width * 12.0f + float(glyphs) * 0.25f; }

} // namespace

ZRTextArea::ZRTextArea() = default;
ZRTextArea::~ZRTextArea() { leaveTextSelectArea(); }

ZRTextArea::ContextState& ZRTextArea::contextState() {
    // One state per UI context; tests without a context share one.
    static std::unordered_map<const void*, std::unique_ptr<ContextState>> states;
    std::unique_ptr<ContextState>& slot = states[ZRSystem::getCurrentContext()];
    if (!slot) slot = std::make_unique<ContextState>();
    return *slot;
}

std::string_view ZRTextArea::layoutText() const {
    return textFormatType != TextFormatType::None ? displayText.view() : text.view();
}

void ZRTextArea::clearLinesAndSelection() {
    docLines.clear();
    wrapLines.clear();
    wrapCountTree.reset(0);
    measuredLineCount = 0;
    wrapWidth = 0;
    maxLineWidth = 0.0f;
    maxLineGlyphCount = 0;
    selectionStart = selectionEnd = -1;
    anchorStart = anchorEnd = -1;
    mouseSelecting = false;
    firstVisibleDocLine = 0;
    firstVisibleDisplayLine = 0;
    searchHighlighter.clear();
    searchHighlighter2.clear();
    contextHighlighter.clear();
}

void ZRTextArea::setText(const qk::ImmutableString& value) {
    if (value.size() == 0 && text.size() == 0) return;
    if (value.data() != text.data() || value.size() != text.size()) text = value;
    rebuildDisplayText();
    clearLinesAndSelection();
    invalidateLayout(3);
}

void ZRTextArea::resetTextState(bool clearFonts) {
    rebuildDisplayText();
    if (clearFonts) clearFormatFonts();
    clearLinesAndSelection();
}

void ZRTextArea::rebuildDisplayText() {
    displayText = qk::ImmutableString();
    formatRuns.clear();
    const std::string_view raw = text.view();
    switch (textFormatType) {
    case TextFormatType::Minecraft: parseMinecraftFormatting(raw, displayText, formatRuns); break;
    case TextFormatType::BBCode: parseBBCodeFormatting(raw, displayText, formatRuns); break;
    case TextFormatType::Discord: parseDiscordFormatting(raw, displayText, formatRuns); break;
    case TextFormatType::Ansi: parseAnsiFormatting(raw, displayText, formatRuns); break;
    case TextFormatType::None: break;
    }
}

void ZRTextArea::setTextFormatType(TextFormatType type) {
    if (type == textFormatType) return;
    textFormatType = type;
    resetTextState(true);
    invalidateLayout(3);
}

std::string_view ZRTextArea::getDocLineStr(int index) const {
    if (index < 0 || index >= int(docLines.size())) return {};
    const std::string_view t = layoutText();
    const size_t start = size_t(docLines[size_t(index)].start);
    const size_t end = index + 1 < int(docLines.size()) ? size_t(docLines[size_t(index) + 1].start) : t.size();
    std::string_view line = t.substr(start, end - start);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

const ZRTextArea::DocLine* ZRTextArea::getDocLine(int index) const {
    return index >= 0 && index < int(docLines.size()) ? &docLines[size_t(index)] : nullptr;
}

int ZRTextArea::getLineHeightPixels() const {
    if (!font) return 0;
    return int(std::lround(FontStash::effectiveLineHeight(font.get(), lineHeight)));
}

int ZRTextArea::textPixelWidth() const {
    if (!font) return 0;
    const int w = int(std::ceil(font->scale * maxLineWidth + float(maxLineGlyphCount) * 0.25f));
    return wordWrap && wrapWidth > 0 ? std::min(w, wrapWidth) : w;
}

qk::Vec2T<int> ZRTextArea::getTextSize() const {
    if (!font) return {0, 0};
    return {textPixelWidth(), getNumDisplayLines() * getLineHeightPixels()};
}

qk::RectT<int> ZRTextArea::getTextRect() const {
    const qk::Vec2T<int> size = getTextSize();
    return {int(getPadding().left), int(getPadding().top), size.x, size.y};
}

qk::Vec2T<int> ZRTextArea::getPaddedTextSize() const {
    const qk::Vec2T<int> size = getTextSize();
    const qk::EdgeInset& p = getPadding();
    return {size.x + int(p.left + p.right), size.y + int(p.top + p.bottom)};
}

qk::RectT<int> ZRTextArea::getPaddedTextRect() const {
    const qk::Vec2T<int> size = getPaddedTextSize();
    return {0, 0, size.x, size.y};
}

// ---- Measurement ------------------------------------------------------------

TextPaintConfig ZRTextArea::measureConfig() const {
    TextPaintConfig config = FontStash::makeTextConfig(font, kMeasureFlags);
    config.pixelSnap = pixelSnap;
    config.tabSize = tabSpaces;
    return config;
}

float ZRTextArea::measureLine(const TextPaintConfig& config, int index, int& glyphs) {
    glyphs = 0;
    const float width = FontStash::textWidthUnscaled(config, getDocLineStr(index), &glyphs);
    docLines[size_t(index)].width = std::max(width, 0.001f);
    ++totalMeasureCount;
    return width;
}

// Keeps the widest line and the glyph count of the best scoring one over
// one pass of measurements.
struct ZRTextArea::LineMeasure {
    float maxWidth = 0.0f;
    int glyphs = 0;
    float bestScore = -1.0f;
    int count = 0;
    void add(float width, int lineGlyphs) {
        maxWidth = std::max(maxWidth, width);
        const float score = width * 12.0f + float(lineGlyphs) / 4.0f;
        if (score > bestScore) {
            bestScore = score;
            glyphs = lineGlyphs;
        }
        ++count;
    }
};

void ZRTextArea::makeDocLines(int budget) {
    docLines.clear();
    docLines.push_back({});
    if (!font) budget = 0;
    const std::string_view t = layoutText();
    const int n = int(t.size());
    const TextPaintConfig config = font ? measureConfig() : TextPaintConfig();
    LineMeasure pass;
    const auto measure = [&](int index) {
        int glyphs;
        const float width = measureLine(config, index, glyphs);
        pass.add(width, glyphs);
    };
    const auto append = [&](int start) {
        docLines.push_back({start, 0.0f, 0, 0});
        if (budget > 0) {
            --budget;
            measure(int(docLines.size()) - 2);
        }
    };
    for (int i = 0; i < n - 1; ++i) {
        const char c = t[size_t(i)];
        if (c == '\r' && t[size_t(i) + 1] == '\n') {
            if (i + 2 < n) append(i + 2);
            ++i;
        } else if (c == '\r' || c == '\n') {
            append(i + 1);
        }
    }
    if (budget > 0) measure(int(docLines.size()) - 1);
    measuredLineCount = pass.count;
    maxLineWidth = pass.maxWidth;
    maxLineGlyphCount = pass.glyphs;
    wrapWidth = 0;
    firstVisibleDocLine = 0;
    firstVisibleDisplayLine = 0;
    wrapLines.clear();
    wrapCountTree.reset(int(docLines.size()));
}

bool ZRTextArea::validateRows() {
    if (docLines.empty()) {
        makeDocLines(kEagerMeasureLines);
        return true;
    }
    if (measuredLineCount == 0) {
        updateDocLineWidths(kEagerMeasureLines);
        return true;
    }
    return false;
}

void ZRTextArea::updateDocLineWidths(int budget) {
    if (budget <= 0 || !font) return;
    if (docLines.empty()) {
        measuredLineCount = 0;
        maxLineWidth = 0.0f;
        maxLineGlyphCount = 0;
        return;
    }
    const TextPaintConfig config = measureConfig();
    LineMeasure pass;
    const int count = std::min(budget, int(docLines.size()));
    for (int i = 0; i < count; ++i) {
        int glyphs;
        const float width = measureLine(config, i, glyphs);
        pass.add(width, glyphs);
    }
    measuredLineCount = pass.count;
    maxLineWidth = pass.maxWidth;
    maxLineGlyphCount = pass.glyphs;
}

bool ZRTextArea::checkMeasureDocLine(int index, TextPaintConfig& config) {
    if (index < 0 || index >= int(docLines.size()) || docLines[size_t(index)].width > 0.0f) return false;
    int glyphs;
    const float width = measureLine(config, index, glyphs);
    if (lineScore(width, glyphs) > lineScore(maxLineWidth, maxLineGlyphCount)) maxLineGlyphCount = glyphs;
    maxLineWidth = std::max(maxLineWidth, width);
    ++measuredLineCount;
    return true;
}

void ZRTextArea::invalidateLineMeasurements() {
    maxLineGlyphCount = 0;
    wrapWidth = 0;
    maxLineWidth = 0.0f;
    if (measuredLineCount == 0) return;
    measuredLineCount = 0;
    for (DocLine& line : docLines) {
        line.width = 0.0f;
        line.widthId = 0;
    }
}

void ZRTextArea::syncPixelSnap(uint32_t snap) {
    if (snap == pixelSnap) return;
    pixelSnap = snap;
    invalidateLineMeasurements();
    invalidateLayout(3);
}

// ---- Fonts ------------------------------------------------------------------

bool ZRTextArea::validateFont(bool reportScrollChange) {
    syncPixelSnap(uint32_t(textPixelSnap()));
    if (fontValid) return false;
    updateFont(FontManager::instance().getFont(getFontSpec(), FontMissAll), reportScrollChange);
    return true;
}

void ZRTextArea::updateFont(const FontPtr& newFont, bool reportScrollChange) {
    fontValid = true;
    if (newFont.get() == font.get()) return;
    const int oldPixels = font ? getLineHeightPixels() : 0;
    // Widths are unscaled: a new size of the same face keeps them.
    if (!font || !newFont || font->face != newFont->face) {
        maxLineWidth = 0.0f;
        maxLineGlyphCount = 0;
        measuredLineCount = 0;
        for (DocLine& line : docLines) {
            line.width = 0.0f;
            line.widthId = 0;
        }
    }
    wrapWidth = 0;
    syntaxHighlighter.resetFonts();
    searchHighlighter.resetFonts();
    searchHighlighter2.resetFonts();
    extraHighlighter.resetFonts();
    contextHighlighter.highlighter.resetFonts();
    clearFormatFonts();
    font = newFont;
    if (font) compensateLineHeightChange(oldPixels, reportScrollChange);
}

void ZRTextArea::onFontChanged() {
    const FontPtr resolved = FontManager::instance().getFont(getFontSpec(), FontMissAll);
    if (resolved.get() == font.get()) return;
    if (!layoutText().empty()) invalidateLayout(3);
    updateFont(resolved, true);
}

// ---- Size -------------------------------------------------------------------

PreferredSize ZRTextArea::onCalculatePreferredContentSize(SizeConstraints constraints) {
    validateFont(false);
    if (!layoutText().empty()) {
        if (docLines.empty()) makeDocLines(kEagerMeasureLines);
        else if (measuredLineCount == 0) updateDocLineWidths(kEagerMeasureLines);
    }
    PreferredSize size;
    size.minWidth = size.prefWidth = 0;
    size.maxWidth = 10000;
    size.minHeight = size.prefHeight = 0;
    size.maxHeight = 10000;
    if (!font) return size;
    const int lineH = getLineHeightPixels();
    if (layoutText().empty() || docLines.empty()) {
        size.minHeight = size.prefHeight = lineH;
        return size;
    }
    int w = int(std::ceil(font->scale * maxLineWidth + float(maxLineGlyphCount) * 0.25f));
    int lines = int(docLines.size());
    if (wordWrap) {
        const qk::EdgeInset& p = getPadding();
        const int avail = int(constraints.width) - int(p.left + p.right);
        const bool madeForAvail = !wrapLines.empty() && wrapWidth == avail;
        if (!(madeForAvail && (visibleRect.w >= 1 || constraints.width <= 0))) rewrapFor(avail);
        lines = getNumDisplayLines();
        w = std::min(w, avail);
        size.dependency = 2;
    }
    size.minWidth = squeezable ? 0 : w;
    size.prefWidth = w;
    size.maxWidth = std::max(w, 10000);
    const int height = lines * lineH;
    size.minHeight = size.prefHeight = height;
    const uint8_t gravity = uint8_t(getGravity());
    const bool fills = (gravity & 4) != 0 && (gravity & 8) != 0;
    size.maxHeight = fills ? std::max(height, 10000) : height;
    return size;
}

void ZRTextArea::rewrapFor(int width) {
    qk::RectT<int> rect{visibleRect.x, visibleRect.y, width, visibleRect.h};
    validateWordWrap(rect);
}

// ---- Simple setters ---------------------------------------------------------

void ZRTextArea::setSqueezable(bool on) {
    if (on == squeezable) return;
    squeezable = on;
    invalidateLayout(3);
}

void ZRTextArea::setTabSpaces(uint8_t spaces) {
    if (spaces == tabSpaces) return;
    tabSpaces = spaces;
    if (layoutText().empty()) return;
    invalidateLineMeasurements();
    invalidateLayout(3);
}

void ZRTextArea::setOverflowEllipsis(bool on) {
    if (on == overflowEllipsis) return;
    overflowEllipsis = on;
    if (!layoutText().empty()) invalidate();
}

void ZRTextArea::setEllipsisMode(TextEllipsisMode mode) {
    if (mode == ellipsisMode) return;
    ellipsisMode = mode;
    if (overflowEllipsis && !layoutText().empty()) invalidate();
}

void ZRTextArea::setTextAlign(TextAlign value) {
    if (value == textAlign) return;
    textAlign = value;
    invalidate();
}

void ZRTextArea::setVerticalAlign(TextVAlign align) {
    if (align == verticalAlign) return;
    verticalAlign = align;
    invalidate();
}

void ZRTextArea::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    if (pendingScrollCorrection != 0) {
        reportScroll({0, pendingScrollCorrection});
        pendingScrollCorrection = 0;
    }
    if (!layoutText().empty() && wordWrap && oldSize.x != getRect().w) invalidateLayout(3);
}

qk::Vec2T<int> ZRTextArea::reportScroll(qk::Vec2T<int> delta) {
    // The nearest ancestor that takes the correction applies all of it.
    for (ZRWidget* w = getParent(); w != nullptr; w = w->getParent())
        if (w->onScrollCorrection(this, delta)) return delta;
    return {0, 0};
}

} // namespace zr
