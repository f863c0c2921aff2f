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

constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
// A white key's extent in semitones about its own note; white keys meet in
// the middle of the black keys and half-way across E-F and B-C.
constexpr float kWhiteFrom[12] = {-0.5f, 0, -1, 0, -1, -0.5f, 0, -1, 0, -1, 0, -1};
constexpr float kWhiteTo[12] = {1, 0, 1, 0, 0.5f, 1, 0, 1, 0, 1, 0, 0.5f};
constexpr char const* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr double kBlackHalfWidth = 0.42;
constexpr int kLastNote = 142;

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
// strip's top edge (where black keys hang), turned for a vertical strip.
struct Pen {
    DrawList* list;
    qk::RectT<int> rect;
    bool vertical;

    void fill(int along0, int along1, int across0, int across1, qk::Color c) const {
        if (!visible(c) || along1 <= along0 || across1 <= across0) return;
        if (vertical) list->fillQuad(qk::RectT<int>(rect.x + across0, along0, across1 - across0, along1 - along0), c);
        else list->fillQuad(qk::RectT<int>(along0, rect.y + across0, along1 - along0, across1 - across0), c);
    }
};

struct WhiteKey {
    int note, from, to;
};

} // namespace

void noteName(int note, char (&buffer)[8]) {
    char text[24];
    std::snprintf(text, sizeof text, "%s%d", kNames[pitchClass(note)], note / 12 - 1);
    // Cut to the buffer as snprintf would.
    const size_t n = std::min(std::strlen(text), sizeof buffer - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

double noteOf(double freq) {
    return 12.0 * std::log2(freq / 440.0) + 69.0;
}

double freqOf(double note) {
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

void draw(DrawList* list, const qk::RectT<int>& rect, bool vertical, const std::function<double(double)>& freqToPixel,
          double lowFreq, double highFreq, std::optional<int> hoveredNote, const Style& style) {
    const int h = vertical ? rect.w : rect.h, w = std::max(style.lineWidth, 1);
    if (2 * w >= h) return;
    const int blackH = std::min(int(0.62 * h + 0.5), h - 2 * w);
    auto at = [&](double note) {
        const double p = freqToPixel(freqOf(note));
        return int(std::lround(p));
    };
    const int first = std::max(1, int(std::floor(noteOf(std::max(lowFreq, 1.0)))));
    const int last = std::min(kLastNote, int(std::ceil(noteOf(std::max(highFreq, 1.0)))));
    std::vector<WhiteKey> whites;
    for (int n = first - 1; n <= last + 1; ++n) {
        if (isBlack(n)) continue;
        int a = at(n + kWhiteFrom[pitchClass(n)]), b = at(n + kWhiteTo[pitchClass(n)]);
        if (b < a) std::swap(a, b);
        if (b - a < 2 * w) return;
        whites.push_back({n, a, b});
    }
    if (whites.empty()) return;
    const Pen pen{list, rect, vertical};
    const int minX = whites.front().from, maxX = whites.back().to;
    const int lowX = std::min(minX, maxX), highX = std::max(minX, maxX);
    const int bottom = h;
    auto blackEdge = [&](double note) { return at(note); };
    // Octave labels: C's name where it fits between C's edge and D#'s middle.
    const bool labels = visible(style.label) && style.font && style.font->face != nullptr;
    TextPaintConfig config;
    float fontHeight = 0.0f;
    if (style.font && style.font->face != nullptr) {
        config = FontStash::makeTextConfig(FacePtr(style.font->face), style.fontSize, style.label, 17);
        fontHeight = FontStash::effectiveLineHeight(config);
    }
    const bool fontFits = config.font && fontHeight <= float(h - 2 * w - blackH + 1);
    struct Label {
        int along, width, note;
    };
    std::vector<Label> octaveLabels;
    if (labels && fontFits && !vertical)
        for (const WhiteKey& key : whites) {
            if (pitchClass(key.note) != 0) continue;
            char text[8];
            noteName(key.note, text);
            const int width = int(std::ceil(FontStash::textWidth(config, text)));
            if (width + 2 * (w + 1) <= at(key.note + 3) - key.from) octaveLabels.push_back({key.from + w + 1, width, key.note});
        }
    const int labelTop = bottom - w - int(std::lround(fontHeight));
    pen.fill(lowX - w / 2, highX - w / 2 + w, 0, h, style.fill);
    const bool hoverWhite = hoveredNote && !isBlack(*hoveredNote) && *hoveredNote >= first - 1 && *hoveredNote <= last + 1;
    for (const WhiteKey& key : whites) {
        const int upperFrom = isBlack(key.note - 1) ? blackEdge(key.note - 1 + kBlackHalfWidth) : key.from;
        const int upperTo = isBlack(key.note + 1) ? blackEdge(key.note + 1 - kBlackHalfWidth) : key.to;
        if (hoverWhite && key.note == *hoveredNote) {
            pen.fill(key.from, key.to, blackH, bottom - w, style.highlight);
            pen.fill(upperFrom, upperTo, 0, blackH, style.highlight);
        }
        pen.fill(upperFrom, upperTo, 0, w, style.key);
        int separatorEnd = bottom - w;
        for (const Label& label : octaveLabels)
            if (key.from >= label.along && key.from < label.along + label.width) separatorEnd = labelTop;
        pen.fill(key.from, key.from + w, isBlack(key.note - 1) ? blackH : 0, separatorEnd, style.key);
    }
    pen.fill(whites.back().to, whites.back().to + w, 0, bottom - w, style.key);
    pen.fill(lowX, highX, bottom - w, bottom, style.key);
    for (int n = first - 1; n <= last + 1; ++n) {
        if (!isBlack(n)) continue;
        const bool hovered = hoveredNote && *hoveredNote == n && visible(style.highlight);
        pen.fill(at(n - kBlackHalfWidth), at(n + kBlackHalfWidth), 0, blackH, hovered ? style.highlight : style.key);
    }
    if (!labels || vertical) return;
    // The hovered note's name, centred on its key, hides octave labels under it.
    std::optional<qk::RectT<int>> hoverBox;
    char hoverText[8] = {};
    if (hoveredNote && *hoveredNote >= first - 1 && *hoveredNote <= last + 1 && visible(style.highlightLabel) &&
        fontFits) {
        noteName(*hoveredNote, hoverText);
        const float width = FontStash::textWidth(config, hoverText);
        const double centre = freqToPixel(freqOf(*hoveredNote));
        const int left = int(std::floor(centre - width / 2)) - w - 1, right = int(std::ceil(centre + width / 2)) + w + 1;
        hoverBox = qk::RectT<int>(left, blackH, right - left, bottom - w - blackH);
    }
    for (const Label& label : octaveLabels) {
        if (hoverBox && label.along < hoverBox->x + hoverBox->w && hoverBox->x < label.along + label.width) continue;
        char text[8];
        noteName(label.note, text);
        FontStash::drawText(list, config, {float(label.along), float(rect.y + labelTop)}, text);
    }
    if (!hoverBox) return;
    pen.fill(hoverBox->x, hoverBox->x + hoverBox->w, blackH, bottom - w, style.fill);
    pen.fill(hoverBox->x, hoverBox->x + hoverBox->w, blackH, bottom - w, style.highlight);
    TextPaintConfig hoverConfig = config;
    hoverConfig.color = style.highlightLabel;
    const float width = FontStash::textWidth(config, hoverText);
    FontStash::drawText(list, hoverConfig, {float(hoverBox->x) + (float(hoverBox->w) - width) / 2.0f, float(rect.y + labelTop)},
                        hoverText);
}

} // namespace zr::pianokeys
