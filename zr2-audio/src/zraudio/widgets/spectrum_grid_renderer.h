#pragma once

#include <vector>

namespace zr {

// The spectrum's frequency grid lines: decades and their multiples on a
// logarithmic axis, subdivided further wherever an interval has room on
// screen, or round steps on a linear one. Kept until an input changes.
class SpectrumGridRenderer {
public:
    struct Division {
        double position;
        double frequency;
    };
    struct Line {
        double x; // pixels from the left
        double frequency;
        bool labelled;
    };

    // Returns whether anything changed; a change asks for a new compile.
    bool setInputs(double low, double high, double widthPixels, double spacingPixels, bool logarithmic);
    // Generates the lines for the current inputs unless they are up to date.
    void compile();

    void compileLogGrid();
    bool compileLogSubDecade(double start, double step);
    void transformLogLines();
    void compileLinearGrid();

    // Normalised position: 0 at 10 Hz and 1 at the range's top (log), or f / top.
    double position(double frequency) const;
    double positionToX(double p) const;

    double rangeLow = 20.0, rangeHigh = 20000.0;
    double visibleLow = 20.0, visibleHigh = 20000.0;
    double width = 1000.0;
    double minSpacing = 100.0;
    bool logScale = true;
    double logFactor = 0.0;
    double minimumFrequency = 10.0;
    double topDecade = 10000.0;
    double compileLow = 20.0, compileHigh = 20000.0;
    bool compiled = false;
    std::vector<double> minorPositions;
    std::vector<Division> divisions;
    std::vector<Line> lines;

private:
    void setRangeHigh(double high);
    // On-screen width of a span of normalised positions.
    double screenWidth(double positions) const;
};

// The spectrum's level grid: whole steps of a round dB increment, with the
// lines at a multiple of the label period labelled.
class SpectrumDbGridRenderer {
public:
    struct Line {
        double y; // pixels from the top
        double value;
        bool labelled;
    };

    bool setInputs(double low, double high, double heightPixels, double spacingPixels);
    void compileGrid();
    static double selectIncrement(double span, double maxLines);

    double rangeLow = -60.0, rangeHigh = 6.0;
    double visibleLow = -60.0, visibleHigh = 6.0;
    double height = 1000.0;
    double minSpacing = 30.0;
    bool compiled = false;
    std::vector<Line> lines;
};

} // namespace zr
