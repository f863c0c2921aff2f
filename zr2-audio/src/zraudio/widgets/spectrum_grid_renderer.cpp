#include "zraudio/widgets/spectrum_grid_renderer.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

template <typename T> bool assignChanged(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

bool SpectrumGridRenderer::setInputs(double low, double high, double widthPixels, double spacingPixels,
                                     bool logarithmic) {
    bool changed = assignChanged(rangeLow, low) | assignChanged(visibleLow, low) | assignChanged(visibleHigh, high);
    if (high != rangeHigh || logFactor == 0.0) {
        setRangeHigh(high);
        changed = true;
    }
    // Below a pixel the subdivision would recurse until the doubles run out.
    changed |= assignChanged(width, widthPixels) | assignChanged(minSpacing, std::max(spacingPixels, 1.0)) |
               assignChanged(logScale, logarithmic);
    if (changed) compiled = false;
    return changed;
}

void SpectrumGridRenderer::setRangeHigh(double high) {
    rangeHigh = high;
    logFactor = 1.0 / (std::log10(high) - 1.0);
    topDecade = std::pow(10.0, std::floor(std::log10(high)));
}

void SpectrumGridRenderer::compile() {
    if (compiled || !(width > 0.0)) return;
    minorPositions.clear();
    divisions.clear();
    lines.clear();
    compileHigh = visibleHigh;
    if (logScale) {
        compileLow = std::max(visibleLow, minimumFrequency);
        compileLogGrid();
        transformLogLines();
    } else {
        compileLow = std::max(visibleLow, 0.0);
        compileLinearGrid();
    }
    compiled = true;
}

double SpectrumGridRenderer::position(double frequency) const {
    return logScale ? (std::log10(frequency) - 1.0) * logFactor : frequency / rangeHigh;
}

double SpectrumGridRenderer::positionToX(double p) const {
    const double low = position(visibleLow);
    return width * (p - low) / (position(visibleHigh) - low);
}

double SpectrumGridRenderer::screenWidth(double positions) const {
    return width * positions / (position(visibleHigh) - position(visibleLow));
}

void SpectrumGridRenderer::compileLogGrid() {
    const double lo = compileLow, hi = compileHigh;
    const double end = std::min(std::pow(10.0, std::ceil(std::log10(hi))), topDecade * 10.0);
    for (double e = std::max(minimumFrequency, std::pow(10.0, std::ceil(std::log10(lo))) / 10.0); e < end;
         e *= 10.0) {
        if (minSpacing < screenWidth(logFactor)) {
            bool previousSubdivided = false;
            for (int k = 1; k <= 9; ++k) {
                if (e * (k + 2) < lo) continue;
                if (e * (k - 1) > hi) break;
                if (compileLogSubDecade(k * e, e / 10.0)) {
                    previousSubdivided = true;
                    continue;
                }
                if (k * e > hi) break;
                if (k != 1 && !previousSubdivided) minorPositions.push_back(position(k * e));
                previousSubdivided = false;
            }
        }
        divisions.push_back({position(e), e});
    }
}

bool SpectrumGridRenderer::compileLogSubDecade(double a, double b) {
    const double c = a + 10.0 * b;
    if (c < compileLow) return true;
    const double span = logScale ? (std::log10(c) - std::log10(a)) * logFactor : (c - a) / rangeHigh;
    if (!(screenWidth(span) > minSpacing)) return false;
    if (a > c || a > compileHigh) return false;
    bool lastSubdivided = compileLogSubDecade(a, b / 10.0);
    for (int j = 1; j <= 9; ++j) {
        const double r = a + j * b;
        if (r > c || r > compileHigh) return false;
        if (!lastSubdivided) {
            minorPositions.push_back(position(r));
        } else {
            lastSubdivided = compileLogSubDecade(r, b / 10.0);
        }
    }
    if (!lastSubdivided) divisions.push_back({position(c), c});
    return true;
}

void SpectrumGridRenderer::transformLogLines() {
    auto frequencyAt = [this](double p) { return logScale ? std::pow(10.0, p / logFactor + 1.0) : p * rangeHigh; };
    auto append = [this, &frequencyAt](double p, bool labelled) {
        const double x = positionToX(p);
        if (x >= 0.0 && x <= width) lines.push_back({x, frequencyAt(p), labelled});
    };
    for (double p : minorPositions) append(p, false);
    std::sort(divisions.begin(), divisions.end(),
              [](const Division& a, const Division& b) { return a.position < b.position; });
    for (const Division& d : divisions) append(d.position, true);
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.x < b.x; });
}

void SpectrumGridRenderer::compileLinearGrid() {
    const double lo = compileLow, hi = compileHigh;
    if (!(hi > lo)) return;
    const double d = minSpacing * 0.2;
    const double raw = (hi - lo) / (width / d);
    const double e = std::pow(10.0, std::floor(std::log10(raw)));
    const double step = e * (raw / e <= 1.0 ? 1.0 : raw / e <= 5.0 ? 5.0 : 10.0);
    auto xOf = [&](double f) { return width * (f - lo) / (hi - lo); };
    for (double h = step * std::ceil(lo / step); h <= hi; h += step)
        lines.push_back({xOf(h), h, std::fmod(h, 10.0 * step) < 0.01 * step});
    if (width * step / (hi - lo) > 0.6 * minSpacing) {
        const double half = step / 2.0;
        for (double m = half * std::ceil(lo / half); m <= hi; m += half)
            if (std::fmod(m, step) > 0.005 * step) lines.push_back({xOf(m), m, false});
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.x < b.x; });
    }
}

bool SpectrumDbGridRenderer::setInputs(double low, double high, double heightPixels, double spacingPixels) {
    const bool changed = assignChanged(rangeLow, low) | assignChanged(rangeHigh, high) |
                         assignChanged(visibleLow, low) | assignChanged(visibleHigh, high) |
                         assignChanged(height, heightPixels) | assignChanged(minSpacing, std::max(spacingPixels, 1.0));
    if (changed) compiled = false;
    return changed;
}

double SpectrumDbGridRenderer::selectIncrement(double span, double maxLines) {
    static constexpr double kSteps[] = {1, 2, 3, 5, 6, 10, 12, 15, 20, 30, 40, 50, 60};
    for (double step : kSteps)
        if (maxLines >= std::trunc(span / step)) return step;
    return 60.0 * std::ceil(span / maxLines / 60.0);
}

void SpectrumDbGridRenderer::compileGrid() {
    if (compiled) return;
    compiled = true;
    lines.clear();
    const double lo = visibleLow, hi = visibleHigh;
    if (!(height > 0.0) || !(hi - lo > 0.0)) return;
    const double maxLines = height / minSpacing;
    const double step = selectIncrement(hi - lo, maxLines);
    const double period = step == 1 || step == 2 || step == 5 ? 10.0 : step == 3 || step == 6 ? 12.0 : 2.0 * step;
    for (double g = step * std::ceil(lo / step); g <= hi; g += step) {
        const double y = height * (1.0 - (g - lo) / (hi - lo));
        if (y < 0.0 || y > height) continue;
        const double r = std::fmod(std::fabs(g), period);
        lines.push_back({y, g, r < 0.01 || r > period - 0.01});
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.y < b.y; });
}

} // namespace zr
