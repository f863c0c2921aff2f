#pragma once

namespace zr {

// The spectrogram's frequency axis: positions run in octaves above 100 Hz
// (logarithmic) or in bins (linear), and width columns share the span.
struct SpectrogramAxis {
    SpectrogramAxis(bool logarithmic, double sampleRate, int bins, int width);

    // A position as a fractional bin.
    double positionToBin(double position) const;
    // A fractional bin as a position; not above 0 has no place on a log axis.
    double binToPosition(double bin) const;
    double columnSpan() const { return span / double(width - 1); }

    bool log;
    double lowestFraction; // 100 Hz over the Nyquist frequency
    double span;
    int bins;
    int width;
};

} // namespace zr
