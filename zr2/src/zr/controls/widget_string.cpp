/*
 * Measures, places and paints one run of text, horizontal or turned up or down, with an ellipsis
 * when it is too long. Setters change the text or its style and drop the cached size;
 * validateCachedSize measures again when a size is next needed, and a height of zero marks the
 * cache as stale. Painting goes through planPaint, which validates the size, finds the origin and
 * decides which glyphs and ellipsis to show. Measuring, planning and drawing take their settings
 * from makeConfig and their text from shownText, so they agree on widths.
 */
#include "zr/controls/widget_string.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/font_feature_handles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zr {

namespace {

constexpr std::string_view kEllipsis = "...";

bool startsWord(char previous) {
    return previous == ' ' || previous == '\t' || previous == '\n' || previous == '\f' || previous == '\r';
}

// Capitals at ASCII word starts; bytes of longer characters stay as they are.
qk::ImmutableString capitalized(std::string_view text) {
    std::string out(text);
    // Just the first letter of a word is touched and the rest keeps its case: "big bLUE sea-bird"
    // becomes "Big BLUE Sea-bird", as a hyphen does not start a word.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] >= 'a' && out[i] <= 'z' && (i == 0 || startsWord(text[i - 1]))) out[i] = char(out[i] - 32);
    return qk::ImmutableString(out);
}

// Rounds up so that the whole-pixel width is not narrower than the text: 41.2 gives 42.
int ceilPx(float v) { return int(std::ceil(v)); }

} // namespace

// ---- Text and display text ---------------------------------------------------------

void WidgetString::setText(const qk::ImmutableString& text) {
    clearCachedSize();
    source = text;
    rebuildDisplayText();
}

void WidgetString::rebuildDisplayText() {
    // The copy stays empty when there is no transform or no text; shownText tests the same two
    // conditions and then reads the source.
    display = qk::ImmutableString();
    if (transform == 0 || source.empty()) return;
    switch (transform) {
    case kTransformUppercase: display = source.toUpperUtf8(); break;
    case kTransformLowercase: display = source.toLowerUtf8(); break;
    case kTransformCapitalize: display = capitalized(source.view()); break;
    default: display = source; break;
    }
}

// Returns a view into source or display, so it must not be kept across a change of text or
// transform. With startAtNewline, "a\nb" shows "b", and text without a line feed is shown whole.
std::string_view WidgetString::shownText() const {
    const std::string_view all = transform != 0 && !source.empty() ? display.view() : source.view();
    if (!startAtNewline) return all;
    const size_t feed = all.find('\n');
    return feed == std::string_view::npos ? all : all.substr(feed + 1);
}

// ---- Font and settings ----------------------------------------------------------------

void WidgetString::setFont(FontSpec spec) { setFont(FontManager::instance().getFont(spec, FontMissAll)); }

void WidgetString::setFont(FontPtr newFont) {
    if (newFont == font) return;
    clearCachedSize();
    font = std::move(newFont);
    // A new font may get its ligatures later, so the one-time remeasure is made available again.
    ligaturesRemeasured = false;
    requestLigatures();
}

void WidgetString::requestLigatures() {
    if (shaping == TextShaping::Ligatures && font && font->face != nullptr) font->face->requestLigatures();
}

void WidgetString::setLetterSpacing(float px) { store(letterSpacing, px); }
void WidgetString::setWordSpacing(float px) { store(wordSpacing, px); }
void WidgetString::setPixelSnap(uint32_t snap) { store(pixelSnap, snap); }
void WidgetString::setTextDirection(TextDirection d) { store(direction, d); }
void WidgetString::setStartAtNewline(bool on) { store(startAtNewline, on); }
void WidgetString::setTextVertFit(TextVertFit fit) { store(vertFit, fit); }
void WidgetString::setFontFeatureHandle(uint16_t handle) { store(featureHandle, handle); }

void WidgetString::setLineHeight(float factor) {
    if (lineHeightFactor == factor) return;
    lineHeightFactor = factor;
    // Marks the cached size as stale; validateCachedSize works out both height and vertical offset
    // from the factor.
    height = 0;
}

void WidgetString::setTextShaping(TextShaping value) {
    if (!store(shaping, value)) return;
    ligaturesRemeasured = false;
    requestLigatures();
}

void WidgetString::setTextTransform(uint8_t code) {
    if (transform == code) return;
    transform = code;
    rebuildDisplayText();
    clearCachedSize();
}

// ---- Measuring ------------------------------------------------------------------------

bool WidgetString::ligaturesReadyPendingRemeasure() const {
    // True once the face has its ligatures but the cached width may still date from before. The
    // flag limits this to one remeasure for each font or shaping change.
    return shaping == TextShaping::Ligatures && !ligaturesRemeasured && font && font->face != nullptr &&
           font->face->ligatureState == 2;
}

TextPaintConfig WidgetString::makeConfig(qk::Color color) const {
    TextPaintConfig config(font, color, AlignLeft | AlignTop);
    config.pixelSnap = pixelSnap;
    config.letterSpacing = letterSpacing;
    config.wordSpacing = wordSpacing;
    config.ligatures = uint8_t(shaping);
    // Handle 0 means no features, so nothing is looked up.
    if (featureHandle != 0) {
        const css::FontFeatureSpec* features = nullptr;
        uint8_t count = 0;
        css::resolveFontFeatures(featureHandle, features, count);
        config.fontFeatures = features;
        config.fontFeatureCount = count;
        // Features need the shaper even where the string asked for none.
        if (count > 0 && config.ligatures == 0) config.ligatures = 2;
    }
    return config;
}

void WidgetString::validateCachedSize() {
    // Has to come before the height test, which would otherwise return with the width measured
    // without ligatures.
    if (ligaturesReadyPendingRemeasure()) {
        ligaturesRemeasured = true;
        clearCachedSize();
    }
    if (height != 0) return;
    if (!font) {
        // Height stays zero, so the next call looks again and measures as soon as there is a font.
        width = height = 0;
        return;
    }
    const TextPaintConfig config = makeConfig(qk::Color(0xFF000000u));
    width = ceilPx(FontStash::textWidth(config, shownText()));
    float fontHeight = font->lineHeight;
    if (vertFit == TextVertFit::DescentAscent) fontHeight = font->ascender - font->descender;
    else if (vertFit == TextVertFit::BaselineAscent) fontHeight = font->ascender;
    const int whole = int(std::lround(fontHeight));
    // A factor of 0 or less means the font's own height. A font height of 20 with factor 1.5 gives
    // height 30 and offset (20 - 30) / 2 = -5, which getTextPosition uses to centre the glyphs in
    // the taller line.
    height = lineHeightFactor > 0 ? int(std::lround(double(lineHeightFactor) * fontHeight)) : whole;
    verticalOffset = (whole - height) / 2;
}

int WidgetString::getWidth() {
    validateCachedSize();
    return width;
}

int WidgetString::widthOf(const qk::ImmutableString& text) const {
    // Measures on a separate string, so this one's text and cached size stay untouched. setText
    // comes last because it builds the display text from the transform.
    WidgetString probe;
    probe.font = font;
    probe.letterSpacing = letterSpacing;
    probe.wordSpacing = wordSpacing;
    probe.pixelSnap = pixelSnap;
    probe.featureHandle = featureHandle;
    probe.startAtNewline = startAtNewline;
    probe.transform = transform;
    probe.setText(text);
    return probe.getWidth();
}

int WidgetString::getHeight() {
    validateCachedSize();
    return height;
}

qk::Vec2T<int> WidgetString::getSize() {
    validateCachedSize();
    return {width, height};
}

// ---- Placing --------------------------------------------------------------------------

qk::Vec2T<int> WidgetString::getTextPosition(const qk::RectT<int>& clip, const qk::RectT<int>& alignRect,
                                             TextAlign fallback) const {
    // Works from the cached width and height without checking them, so the size must be validated
    // first, as planPaint does. The string's own alignment wins over the fallback, and centre is
    // the last resort. A start ellipsis on horizontal text forces right alignment, since the end
    // of the text is what stays visible.
    TextAlign a = align != TextAlign::Undefined ? align : fallback;
    if (a == TextAlign::Undefined) a = TextAlign::Center;
    if (!isVertical() && ellipsisMode == TextEllipsisMode::Start) a = TextAlign::Right;
    // Along the text axis: start, length and clip of the alignment.
    const bool vertical = isVertical();
    const int alignStart = vertical ? alignRect.y : alignRect.x;
    const int alignLength = vertical ? alignRect.h : alignRect.w;
    const int clipStart = vertical ? clip.y : clip.x;
    const int clipLength = vertical ? clip.h : clip.w;
    int along = alignStart;
    if (a == TextAlign::Center) along = alignStart + (alignLength - width) / 2;
    else if (a == TextAlign::Right) along = alignStart + alignLength - width;
    // Pulls the text back inside the clip. With a clip from 0 to 100 and width 40, a start of 90
    // becomes 60. The outer max comes last, so text wider than the clip begins at the clip's
    // start.
    along = std::max(std::min(along, clipStart + clipLength - width), clipStart);
    if (!vertical) return {along, clip.y - verticalOffset + (clip.h - height) / 2};
    // Upward text starts at its lower end, so the origin moves down by the text's length.
    if (direction == TextDirection::Up) along += width;
    return {clip.x + (clip.w - height) / 2, along};
}

WidgetString::PaintPlan WidgetString::planPaint(const qk::RectT<int>& clip, const qk::RectT<int>& alignRect,
                                                TextAlign fallback) {
    PaintPlan plan;
    validateCachedSize();
    plan.origin = getTextPosition(clip, alignRect, fallback);
    if (!font) return plan;
    const int available = isVertical() ? clip.h : clip.w;
    TextPaintConfig config = makeConfig(qk::Color(0xFF000000u));
    config.flags |= NoClip;
    GlyphRow row;
    FontStash::makeGlyphRow(row, config, 0.0f, shownText());
    plan.glyphCount = plan.end = int(row.glyphs.size());
    if (width <= available) return plan;
    plan.fits = false;
    const float ellipsisWidth = FontStash::textWidth(config, kEllipsis);
    const float room = std::max(float(available) - ellipsisWidth, 0.0f);
    const int count = plan.glyphCount;
    // Left edge of glyph i; for i equal to the count it is the end of the row, so start(i + 1)
    // also gives the right edge of the last glyph.
    const auto start = [&](int i) { return i < count ? row.glyphs[size_t(i)].x : row.endX; };
    // When even the dots are wider than the space, they are left out.
    plan.ellipsis = ellipsisWidth <= float(available);
    if (ellipsisMode == TextEllipsisMode::End || isVertical()) {
        // Finds how many glyphs fit before the dots. Five glyphs of 10 in a space of 35 with dots
        // 9 wide leave room 26: two end at 20, a third would end at 30, so n is 2 and the dots
        // start at 20.
        int n = 0;
        while (n < count && start(n + 1) <= room) ++n;
        plan.end = isVertical() ? count : n;
        plan.ellipsisOffset = n == 0 ? 0.0f : start(n);
        if (direction == TextDirection::Up) {
            // Moves the run so that it starts at the clip's bottom, and puts the dots at the top.
            // For a clip from 0 to 35 and width 50 the origin is 50; offset -15 starts the run at
            // 35, and dots 9 long start at 9 and end at 0.
            plan.runOffset = float(clip.h - width);
            plan.ellipsisOffset = ellipsisWidth - float(width);
        }
        return plan;
    }
    // Drops glyphs from the front until the tail fits. With the numbers above, three go and a tail
    // of 20 remains. It is set against the clip's right edge, at 15, so glyph 3, laid out at 30,
    // needs a run offset of -15, and the dots start at 15 - 9 = 6.
    int n = 0;
    while (n < count && row.endX - start(n) > room) ++n;
    const float tail = row.endX - start(n);
    const float tailX = float(clip.x + clip.w) - tail;
    plan.first = n;
    plan.runOffset = tailX - float(plan.origin.x) - start(n);
    plan.ellipsisOffset = tailX - float(plan.origin.x) - ellipsisWidth;
    return plan;
}

// ---- Painting -------------------------------------------------------------------------

void WidgetString::drawTextDir(DrawList* list, const TextPaintConfig& config, qk::Vec2T<float> pos,
                               std::string_view text, TextDirection dir) {
    if (dir == TextDirection::Horizontal) {
        FontStash::drawText(list, config, pos, text);
        return;
    }
    list->pushState();
    // A quarter turn downward swings the line's height to the left of the origin. Shifting by the
    // line height first keeps the text to the right of pos; an upward turn needs no shift.
    const float lift = dir == TextDirection::Down && config.font ? config.font->lineHeight : 0.0f;
    list->transformTranslate(pos.x + lift, pos.y);
    list->transformRotate(dir == TextDirection::Up ? -std::numbers::pi_v<float> / 2 : std::numbers::pi_v<float> / 2);
    TextPaintConfig turned = config;
    // The clip rect from paint is in unturned coordinates, while this text is placed at the turned
    // origin.
    turned.flags |= NoClip;
    FontStash::drawText(list, turned, {0.0f, 0.0f}, text);
    list->popState();
}

void WidgetString::paint(DrawList* list, const qk::RectT<int>& clip, const qk::RectT<int>& alignRect,
                         qk::Color color, const TextDecoration& decoration, TextAlign fallback, uint32_t snap) {
    if (!font) return;
    // Stored before planning, because snapping affects the measured width; the new value stays
    // with the string.
    if (snap != pixelSnap) store(pixelSnap, snap);
    const PaintPlan plan = planPaint(clip, alignRect, fallback);
    TextPaintConfig config = makeConfig(color);
    config.flags = AlignLeft | AlignTop;
    config.setClipRect(clip);
    const qk::Vec2T<float> origin{float(plan.origin.x), float(plan.origin.y)};
    const std::string_view text = shownText();
    const int available = isVertical() ? clip.h : clip.w;
    if (plan.fits) {
        drawTextDir(list, config, origin, text, direction);
    } else if (!isVertical()) {
        TextPaintConfig rowConfig = config;
        // The plan's indices refer to a row laid out with this flag, so the row is built the same
        // way here.
        rowConfig.flags |= NoClip;
        GlyphRow row;
        FontStash::makeGlyphRow(row, rowConfig, 0.0f, text);
        // The range runs from first up to but not including end: an end ellipsis cuts the back of
        // the row, a start ellipsis the front.
        const std::span<const PositionedGlyph> glyphs(row.glyphs.data() + plan.first, size_t(plan.end - plan.first));
        FontStash::drawGlyphRow(list, {origin.x + plan.runOffset, origin.y}, config, glyphs);
        if (plan.ellipsis) FontStash::drawText(list, config, {origin.x + plan.ellipsisOffset, origin.y}, kEllipsis);
    } else {
        drawTextDir(list, config, {origin.x, origin.y + plan.runOffset}, text, direction);
        if (plan.ellipsis) drawTextDir(list, config, {origin.x, origin.y + plan.ellipsisOffset}, kEllipsis, direction);
    }
    drawDecorations(list, plan.origin, available, color, decoration);
}

void WidgetString::drawDecorations(DrawList* list, qk::Vec2T<int> origin, int available, qk::Color color,
                                   const TextDecoration& decoration) const {
    const uint32_t lines = decoration.flags & 0xE;
    if (lines == 0) return;
    const float length = float(std::min(width, available));
    const float lineH = float(height);
    // Without a given thickness the line is a fourteenth of the height but at least one pixel:
    // height 28 gives 2, height 10 gives 1.
    const float thickness = decoration.thickness > 0 ? decoration.thickness : std::max(lineH / 14.0f, 1.0f);
    // A fully transparent decoration colour counts as not set, and the text colour is used.
    const qk::Color ink = decoration.color.a() != 0 ? decoration.color : color;
    const float x = float(origin.x), y = float(origin.y);
    // Turned text has its foot on the left when it runs down and on the right when it runs up, so
    // underline and overline swap sides between down and up.
    struct Line {
        uint32_t bit;
        float horizontal, down, up;
    };
    // Offsets across the text: from the origin's top (horizontal) or left.
    const Line kLines[] = {{TextDecoration::Underline, lineH, 0, lineH},
                           {TextDecoration::LineThrough, lineH / 2, lineH / 2, lineH / 2},
                           {TextDecoration::Overline, 0, lineH, 0}};
    // The bits are independent, so one string can carry several lines at once.
    for (const Line& line : kLines) {
        if ((lines & line.bit) == 0) continue;
        if (direction == TextDirection::Horizontal)
            FontStash::drawDecorationLine(list, x, y + line.horizontal, length, thickness, ink, decoration.style());
        else if (direction == TextDirection::Down)
            list->fillQuad(x + line.down, y, thickness, length, ink);
        else
            list->fillQuad(x + line.up, y - length, thickness, length, ink);
    }
}

} // namespace zr
