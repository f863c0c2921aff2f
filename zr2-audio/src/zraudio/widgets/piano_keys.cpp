/*
 * Draws a piano strip on any frequency axis and converts between frequencies, notes and names. For
 * each draw call a Strip is built and laid out once: layout finds the white keys, measures the
 * font and places the octave labels. Only if it succeeds do paintKeys and then paintLabels run,
 * reading what it stored. Positions along the strip are pixels from freqToPixel, while positions
 * across it are offsets that Pen turns into rectangles, so the same steps serve both orientations.
 */
#include "zraudio/widgets/piano_keys.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zr::pianokeys {

namespace {

// The four tables are indexed by pitch class, with C at 0.
constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
// A white key's extent in semitones about its own note; white keys meet in
// the middle of the black keys and half-way across E-F and B-C.
constexpr float kWhiteFrom[12] = {-0.5f, 0, -1, 0, -1, -0.5f, 0, -1, 0, -1, 0, -1};
// C runs from -0.5 to 1, which is 1.5 semitones, and D from -1 to 1, which is 2. Each end equals
// the start of the next white key, so the keys tile without gaps. The zeros at black notes are
// placeholders, as layout skips those notes.
constexpr float kWhiteTo[12] = {1, 0, 1, 0, 0.5f, 1, 0, 1, 0, 1, 0, 0.5f};
constexpr char const* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr double kBlackHalfWidth = 0.42;
constexpr int kLastNote = 142;

// The remainder of a negative number is negative in C++, so 12 is added before the second one: -1
// gives 11, a B.
int pitchClass(int note) {
    return ((note % 12) + 12) % 12;
}

bool isBlack(int note) {
    return kBlack[pitchClass(note)];
}

bool visible(qk::Color c) {
    return c.a() != 0;
}

// Rectangles in strip coordinates: along the axis, and across it from the
// edge where black keys hang (the top of a horizontal strip, the right of a
// vertical one).
struct Pen {
    DrawList* list;
    qk::RectT<int> rect;
    bool vertical;

    void fill(int along0, int along1, int across0, int across1, qk::Color c) const {
        // Empty or reversed spans and colours with alpha 0 are dropped here, so callers pass
        // computed edges without testing them.
        if (!visible(c) || along1 <= along0 || across1 <= across0) return;
        if (vertical)
            list->fillQuad(qk::RectT<int>(rect.x + rect.w - across1, along0, across1 - across0, along1 - along0), c);
        else list->fillQuad(qk::RectT<int>(along0, rect.y + across0, along1 - along0, across1 - across0), c);
    }
};

struct WhiteKey {
    int note, from, to;
};

// A label's text box: along the axis from along for length pixels, and
// across from acrossStart to the strip's label edge; top left at (x, y).
struct Label {
    int along, length, acrossStart, note;
    float x, y;
};

// One strip being drawn: its geometry, keys, font and labels.
class Strip {
public:
    // freqToPixel and style are kept as references, so a Strip must not outlive the arguments of
    // draw.
    Strip(DrawList* list, const qk::RectT<int>& rect, bool vertical,
          const std::function<double(double)>& freqToPixel, const Style& style)
        : pen{list, rect, vertical}, freqToPixel(freqToPixel), style(style) {
        h = vertical ? rect.w : rect.h;
        w = std::max(style.lineWidth, 1);
        // For h = 34 and w = 1 this is int(21.58) = 21. fitStrip picks the font size from the same
        // formula, so change both together or the labels stop fitting below the black keys.
        blackH = std::min(int(0.62 * h + 0.5), h - 2 * w);
    }

    // Must return true before anything is painted, since paintKeys reads whites.front() and
    // whites.back().
    bool layout(double lowFreq, double highFreq) {
        if (2 * w >= h) return false;
        // Frequencies are raised to 1 Hz to keep the logarithm finite, and notes are held to
        // 1..142. The loop goes one note further on both sides, 0..143 at the widest, so keys cut
        // by the edge of the view are still drawn.
        first = std::max(1, int(std::floor(noteOf(std::max(lowFreq, 1.0)))));
        last = std::min(kLastNote, int(std::ceil(noteOf(std::max(highFreq, 1.0)))));
        for (int n = first - 1; n <= last + 1; ++n) {
            if (isBlack(n)) continue;
            int a = at(n + kWhiteFrom[pitchClass(n)]), b = at(n + kWhiteTo[pitchClass(n)]);
            // Where pixels fall as the pitch rises the ends arrive reversed; the swap keeps from
            // <= to, which the width test below needs.
            if (b < a) std::swap(a, b);
            // One key that is too narrow rejects the whole strip. With w = 1 that is a key under 2
            // pixels.
            if (b - a < 2 * w) return false;
            whites.push_back({n, a, b});
        }
        // Empty when the view lies wholly above the last note, because the loop then has no notes
        // to visit.
        if (whites.empty()) return false;
        // Comes first because the label layout needs the font's config, its height and the two
        // flags set here.
        prepareFont();
        layoutOctaveLabels();
        return true;
    }

    void paintKeys(std::optional<int> hovered) const {
        const int minX = whites.front().from, maxX = whites.back().to;
        const int lowX = std::min(minX, maxX), highX = std::max(minX, maxX);
        pen.fill(lowX - w / 2, highX - w / 2 + w, 0, h, style.fill);
        const bool hoverWhite = hovered && !isBlack(*hovered) && inRange(*hovered);
        for (const WhiteKey& key : whites) {
            // Above blackH a white key is narrowed by its black neighbours. D (62) spans 61.42 to
            // 62.58 there, but 61 to 63 below them.
            const int upperFrom = isBlack(key.note - 1) ? at(key.note - 1 + kBlackHalfWidth) : key.from;
            const int upperTo = isBlack(key.note + 1) ? at(key.note + 1 - kBlackHalfWidth) : key.to;
            if (hoverWhite && key.note == *hovered) {
                // The highlight is painted as two rectangles that meet at blackH without
                // overlapping, so a translucent colour is not blended twice.
                pen.fill(key.from, key.to, blackH, h - w, style.highlight);
                pen.fill(upperFrom, upperTo, 0, blackH, style.highlight);
            }
            pen.fill(upperFrom, upperTo, 0, w, style.key);
            int separatorEnd = h - w;
            // A separator that would run through an octave label stops where the text begins.
            for (const Label& label : octaveLabels)
                if (key.from >= label.along && key.from < label.along + label.length)
                    separatorEnd = std::min(separatorEnd, label.acrossStart);
            // Between E and F or B and C there is no black key, so the line starts at the top
            // edge; elsewhere it starts under the black key.
            pen.fill(key.from, key.from + w, isBlack(key.note - 1) ? blackH : 0, separatorEnd, style.key);
        }
        // Separators stand at the from edge of a key, so the last key needs one more at its far
        // end.
        pen.fill(whites.back().to, whites.back().to + w, 0, h - w, style.key);
        pen.fill(lowX, highX, h - w, h, style.key);
        for (int n = first - 1; n <= last + 1; ++n) {
            if (!isBlack(n)) continue;
            const bool lit = hovered && *hovered == n && visible(style.highlight);
            pen.fill(at(n - kBlackHalfWidth), at(n + kBlackHalfWidth), 0, blackH, lit ? style.highlight : style.key);
        }
    }

    // Octave labels, and the hovered note's name in a box that hides the
    // labels under it.
    void paintLabels(std::optional<int> hovered) const {
        // labels is false without a usable font or with a transparent label colour, and this stops
        // the hovered name as well.
        if (!labels) return;
        std::optional<Label> box;
        char hoverText[8] = {};
        if (hovered && inRange(*hovered) && visible(style.highlightLabel) && fontFits) {
            noteName(*hovered, hoverText);
            const float width = FontStash::textWidth(config, hoverText);
            if (!pen.vertical || fitsAcross(width)) box = hoverBox(*hovered, width);
        }
        for (const Label& label : octaveLabels) {
            // Half-open overlap test: with a box over 100..120, a label starting at 119 is dropped
            // and one starting at 120 stays.
            if (box && label.along < box->along + box->length && box->along < label.along + label.length) continue;
            char text[8];
            noteName(label.note, text);
            FontStash::drawText(pen.list, config, {label.x, label.y}, text);
        }
        if (!box) return;
        // Fill goes down first to cover the separators under the box, then the highlight, the same
        // two layers a lit white key has.
        pen.fill(box->along, box->along + box->length, blackH, h - w, style.fill);
        pen.fill(box->along, box->along + box->length, blackH, h - w, style.highlight);
        TextPaintConfig hoverConfig = config;
        hoverConfig.color = style.highlightLabel;
        FontStash::drawText(pen.list, hoverConfig, {box->x, box->y}, hoverText);
    }

private:
    // All key edges are rounded here, so two keys that share an edge get the same pixel.
    int at(double note) const { return int(std::lround(freqToPixel(freqOf(note)))); }
    bool inRange(int note) const { return note >= first - 1 && note <= last + 1; }
    float labelTop() const { return float(pen.rect.y + h - w - int(std::lround(fontHeight))); }
    float labelLeft() const { return float(pen.rect.x + w + 1); }

    void prepareFont() {
        labels = visible(style.label) && style.font && style.font->face != nullptr;
        if (!style.font || style.font->face == nullptr) return;
        config = FontStash::makeTextConfig(FacePtr(style.font->face), style.fontSize, style.label, 17);
        fontHeight = FontStash::effectiveLineHeight(config);
        // On a horizontal strip the line height decides once for all labels. On a vertical one the
        // width matters, so each text is tested on its own.
        fontFits = config.font && (pen.vertical || fitsAcross(fontHeight));
    }
    // The text's extent across the strip must fit below the black keys: its
    // height on a horizontal strip, its width on a vertical one.
    bool fitsAcross(float extent) const { return extent <= float(h - 2 * w - blackH + 1); }

    // C's name where it fits between C's low edge and the middle of D#.
    void layoutOctaveLabels() {
        // Needs lowEdge and room in pixels at the current zoom: with w = 1, a 16 pixel name needs
        // 20 pixels of room, two on each side.
        if (!labels || !fontFits) return;
        for (const WhiteKey& key : whites) {
            if (pitchClass(key.note) != 0) continue;
            char text[8];
            noteName(key.note, text);
            const int width = int(std::ceil(FontStash::textWidth(config, text)));
            const int lowEdge = at(key.note + kWhiteFrom[0]), room = std::abs(at(key.note + 3) - lowEdge);
            if (!pen.vertical) {
                if (width + 2 * (w + 1) <= room)
                    octaveLabels.push_back({lowEdge + w + 1, width, h - w - int(std::lround(fontHeight)), key.note,
                                            float(lowEdge + w + 1), labelTop()});
                continue;
            }
            const int height = int(std::ceil(fontHeight));
            // Pixels run against the pitch here, so the label sits before lowEdge instead of after
            // it.
            if (height + 2 * (w + 1) <= room && fitsAcross(float(width)))
                octaveLabels.push_back({lowEdge - w - 1 - height, height, h - w - 1 - width, key.note, labelLeft(),
                                        float(lowEdge - w - 1 - height)});
        }
    }

    // Pads the text by w + 1 on both sides. Centre 200, width 20 and w = 1 give a box from 188 to
    // 212, with the text starting at 190.
    Label hoverBox(int note, float textWidth) const {
        const double centre = freqToPixel(freqOf(note));
        const float length = pen.vertical ? fontHeight : textWidth;
        const int from = int(std::floor(centre - length / 2)) - w - 1;
        const int to = int(std::ceil(centre + length / 2)) + w + 1;
        Label box{from, to - from, blackH, note, 0.0f, 0.0f};
        if (pen.vertical) {
            box.x = labelLeft();
            box.y = float(centre) - fontHeight / 2.0f;
        } else {
            box.x = float(from) + (float(to - from) - textWidth) / 2.0f;
            box.y = labelTop();
        }
        return box;
    }

    Pen pen;
    const std::function<double(double)>& freqToPixel;
    const Style& style;
    int h = 0, w = 1, blackH = 0, first = 0, last = 0;
    std::vector<WhiteKey> whites;
    bool labels = false, fontFits = false;
    TextPaintConfig config;
    float fontHeight = 0.0f;
    std::vector<Label> octaveLabels;
};

} // namespace

void noteName(int note, char (&buffer)[8]) {
    char text[24];
    std::snprintf(text, sizeof text, "%s%d", kNames[pitchClass(note)], note / 12 - 1);
    // Cut to the buffer as snprintf would.
    const size_t n = std::min(std::strlen(text), sizeof buffer - 1);
    // Copies at most 7 characters, which leaves room for the terminator.
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// Twelve notes per octave around 440 Hz = 69, so 880 gives 81 and 220 gives 57. freq must be above
// zero for a finite result.
double noteOf(double freq) {
    return 12.0 * std::log2(freq / 440.0) + 69.0;
}

double freqOf(double note) {
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

void draw(DrawList* list, const qk::RectT<int>& rect, bool vertical, const std::function<double(double)>& freqToPixel,
          double lowFreq, double highFreq, std::optional<int> hoveredNote, const Style& style) {
    Strip strip(list, rect, vertical, freqToPixel, style);
    if (!strip.layout(lowFreq, highFreq)) return;
    strip.paintKeys(hoveredNote);
    strip.paintLabels(hoveredNote);
}

} // namespace zr::pianokeys
