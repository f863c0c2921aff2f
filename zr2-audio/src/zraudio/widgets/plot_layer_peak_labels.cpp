/*
 * Labels spectrum peaks with a box, a dot and a connecting line. On each paint, paintForeground
 * collects candidate columns from the root's display values, refines each one to a frequency from
 * the underlying bins, and asks placeLabel for a free spot among the boxes already placed.
 * Placement is greedy: earlier candidates keep their spots, and one that finds no room is dropped
 * in favour of the next. The peaks and boxes vectors are only scratch storage, refilled on every
 * paint.
 */
#include "zraudio/widgets/plot_layer_peak_labels.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kTextFlags = 17;
constexpr float kProminenceDb = 6.0f;

// Boxes closer than gap count as overlapping, while exactly gap apart is clear. With gap 3, a box
// ending at x = 50 collides with one starting at 52 but not with one starting at 53.
bool overlaps(const qk::RectT<int>& a, const qk::RectT<int>& b, int gap) {
    return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap && b.y < a.y + a.h + gap;
}

const qk::RectT<int>* firstOverlap(const std::vector<qk::RectT<int>>& placed, const qk::RectT<int>& box, int gap) {
    for (const qk::RectT<int>& other : placed)
        if (overlaps(box, other, gap)) return &other;
    return nullptr;
}

// Moves the box up past every box in its way; false once it would leave the top.
bool climb(const std::vector<qk::RectT<int>>& placed, qk::RectT<int>& box, int topLimit, int gap) {
    while (const qk::RectT<int>* other = firstOverlap(placed, box, gap)) {
        // Leaves exactly gap between the two boxes, which overlaps() accepts. An overlapping box
        // always starts above box.y + h + gap, so each step moves strictly upwards and the loop
        // must end, either free or past topLimit.
        box.y = other->y - box.h - gap;
        if (box.y < topLimit) return false;
    }
    return true;
}

} // namespace

std::optional<qk::RectT<int>> PlotLayerPeakLabels::placeLabel(const std::vector<qk::RectT<int>>& placed, int x,
                                                               float y, int w, int h, const qk::RectT<int>& rect,
                                                               const Spacing& s) {
    const int topLimit = rect.y + s.margin;
    // A peak at y = 200 with a box 40 high and a rise of 18 gives a top of 142. Near the plot's
    // top the limit wins, and the box sits lower relative to its peak.
    const int top = std::max(int(y) - h - s.rise, topLimit);
    const qk::RectT<int> right(x + s.offset, top, w, h), left(x - s.offset - w, top, w, h);
    const bool rightFits = right.x + w <= rect.x + rect.w - s.margin;
    const bool leftFits = left.x >= rect.x + s.margin;
    if (rightFits && !firstOverlap(placed, right, s.gap)) return right;
    if (leftFits && !firstOverlap(placed, left, s.gap)) return left;
    // Climbing changes only y, so the horizontal fit tested above still holds for the moved box.
    for (const auto& [fits, start] : {std::pair{rightFits, right}, std::pair{leftFits, left}}) {
        qk::RectT<int> box = start;
        if (fits && climb(placed, box, topLimit, s.gap)) return box;
    }
    return std::nullopt;
}

void PlotLayerPeakLabels::resolveColors() {
    const int64_t generation = rootStyleGeneration();
    if (generation == styleGeneration) return;
    styleGeneration = generation;
    // Looks up the label's own variable first, then the one shared with the crosshair read-outs,
    // then the fixed colour.
    auto chain = [this](const char* first, const char* second, uint32_t fallback) {
        return cssVarColor(*root, first, cssVarColor(*root, second, qk::Color(fallback)));
    };
    fillColor = chain("--zr-spectrum-peak-label-bg", "--zr-spectrum-label-bg", 0xFF000000u);
    textColor = chain("--zr-spectrum-peak-label-text", "--zr-spectrum-crosshair-text", 0x96FFFFFFu);
    lineColor = chain("--zr-spectrum-peak-label-line", "--zr-spectrum-crosshair", 0x28FFFFFFu);
}

// The bins under the column and its neighbours, refined between bins.
double PlotLayerPeakLabels::peakFrequency(int x) const {
    const int bins = int(root->view.numFrames);
    // Pixel x spans x to x + 1, so x - 1 to x + 2 takes in one neighbour on each side. Rounding
    // outwards keeps partly covered bins, and the clamp relies on the caller having checked that
    // there are bins.
    const int lo = std::clamp(int(std::floor(root->freqToFrame(root->pixelToFreq(x - 1)))), 0, bins - 1);
    const int hi = std::clamp(int(std::ceil(root->freqToFrame(root->pixelToFreq(x + 2)))), 0, bins - 1);
    return ZRSpectrumAnalyzer::refinePeakFreq(root->view.channels[0], bins, lo, hi, sampleRate);
}

void PlotLayerPeakLabels::paintForeground(DrawList* list, const qk::RectT<int>& rect) {
    if (root == nullptr || maxLabels <= 0 || root->view.numFrames < 2 || root->view.channels[0] == nullptr) return;
    const DisplayValues& columns = root->displayValues[0];
    const int count = int(columns.size());
    // Column indices are used directly as pixel offsets from rect.x, so values computed for
    // another width are skipped.
    if (count <= 2 || rect.w != count) return;
    if (!font) font = root->getFont();
    if (!font) return;
    resolveColors();
    const qk::RangeT<float> limits = root->valueLimits;
    // Asks for four times as many candidates as labels, since some are dropped below. The vector
    // must be at full size before findPeaks writes into it, and is then cut to the number found.
    peaks.resize(size_t(4 * maxLabels));
    peaks.resize(size_t(ZRSpectrumAnalyzer::findPeaks(columns.data(), count,
                                                      limits.min + 0.1f * (limits.max - limits.min), kProminenceDb,
                                                      4 * maxLabels, peaks.data())));
    const qk::DimensionConverter conv = root->dimConv();
    const Spacing spacing{conv.scaleInt(4), conv.scaleInt(8), conv.scaleInt(18), conv.scaleInt(3)};
    const int padX = conv.scaleInt(5), padY = spacing.gap;
    const float radius = float(conv.scaleDouble(3.0)), dot = float(conv.scaleDouble(2.0));
    const float lineWidth = float(conv.scaleDouble(1.0));
    const TextPaintConfig config = FontStash::makeTextConfig(font, textColor, kTextFlags);
    // With text 14 high and padding 3 the step is 17 and the box 34 high, the two texts starting 3
    // and 20 below its top.
    const int lineStep = int(std::lround(FontStash::effectiveLineHeight(config))) + padY;
    boxes.clear();
    for (int column : peaks) {
        if (int(boxes.size()) >= maxLabels) break;
        const int x = rect.x + column;
        const double freq = peakFrequency(x);
        if (!(freq > 0.0)) continue;
        char freqText[32], noteText[16];
        ZRSpectrumAnalyzer::formatPeakLabel(freq, freqText, sizeof freqText, noteText, sizeof noteText);
        const int w = 2 * padX + int(std::ceil(std::max(FontStash::textWidth(config, freqText),
                                                        FontStash::textWidth(config, noteText))));
        const float y = float(root->valueToPixel(columns[size_t(column)].max));
        const std::optional<qk::RectT<int>> box = placeLabel(boxes, x, y, w, 2 * lineStep, rect, spacing);
        if (!box) continue;
        boxes.push_back(*box);
        const float peakX = float(x) + 0.5f;
        // The line meets the side of the box that faces the peak, and the clamp below keeps its
        // end off the rounded corners.
        const float edgeX = box->x > x ? float(box->x) : float(box->x + box->w);
        const float edgeY = std::clamp(y, float(box->y) + radius, float(box->y + box->h) - radius);
        list->beginPath();
        list->moveTo(peakX, y);
        list->lineTo(edgeX, edgeY);
        list->strokePath(lineColor, lineWidth, {});
        list->beginPath();
        list->circle(peakX, y, dot);
        list->fillPath(textColor, {});
        list->beginPath();
        list->roundedRect(*box, radius);
        list->fillPath(fillColor, {});
        list->strokePath(lineColor, lineWidth, {});
        FontStash::drawText(list, config, {float(box->x + padX), float(box->y + padY)}, freqText);
        FontStash::drawText(list, config, {float(box->x + padX), float(box->y + padY + lineStep)}, noteText);
    }
}

} // namespace zr
