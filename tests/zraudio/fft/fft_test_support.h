#pragma once

// Shared by the FFT tests: test signals, the sizes to sweep, a direct DFT in
// long double as the reference, and the kernel tables to compare.

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zraudio/dsp/fft/fft.h"
#include "zraudio/dsp/fft/fft_isa.h"

namespace zr::dsp::test {

using LongComplex = std::complex<long double>;

// Split complex data with a fixed pseudo-random fill in [−1, 1).
struct SplitSignal {
    std::vector<float> re, im;

    explicit SplitSignal(uint64_t n, uint32_t seed = 1) : re(n), im(n) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (uint64_t i = 0; i < n; ++i) {
            re[i] = value(random);
            im[i] = value(random);
        }
    }
    std::vector<float> interleaved() const {
        std::vector<float> out(2 * re.size());
        for (size_t i = 0; i < re.size(); ++i) {
            out[2 * i] = re[i];
            out[2 * i + 1] = im[i];
        }
        return out;
    }
};

inline std::vector<uint32_t> supportedSizes(uint32_t from, uint32_t to) {
    std::vector<uint32_t> sizes;
    for (uint32_t n = from; n <= to; ++n)
        if (fftIsSupportedSize(n)) sizes.push_back(n);
    return sizes;
}

// X[k] = Σ x[t]·e^(∓2πi·t·k/n), unscaled, with the roots taken from one exact
// table so the reference itself stays far below float rounding.
inline std::vector<LongComplex> referenceDft(std::vector<LongComplex> const& x, bool inverse) {
    size_t const n = x.size();
    long double const pi = 3.141592653589793238462643383279502884L;
    std::vector<LongComplex> roots(n);
    for (size_t m = 0; m < n; ++m) {
        long double const angle = 2.0L * pi * (long double)m / (long double)n;
        roots[m] = {cosl(angle), inverse ? sinl(angle) : -sinl(angle)};
    }
    std::vector<LongComplex> out(n);
    for (size_t k = 0; k < n; ++k) {
        LongComplex sum = 0;
        size_t index = 0;
        for (size_t t = 0; t < n; ++t) {
            sum += x[t] * roots[index];
            index += k;
            if (index >= n) index -= n;
        }
        out[k] = sum;
    }
    return out;
}

inline std::vector<LongComplex> toLong(std::vector<float> const& re, std::vector<float> const& im) {
    std::vector<LongComplex> x(re.size());
    for (size_t i = 0; i < re.size(); ++i) x[i] = {re[i], im[i]};
    return x;
}

// ‖out − ref‖₂ / ‖ref‖₂: the error relative to the transform's norm.
inline double relativeError(float const* re, float const* im, std::vector<LongComplex> const& ref) {
    long double diff = 0, norm = 0;
    for (size_t k = 0; k < ref.size(); ++k) {
        LongComplex const d = LongComplex(re[k], im[k]) - ref[k];
        diff += std::norm(d);
        norm += std::norm(ref[k]);
    }
    return norm == 0 ? double(sqrtl(diff)) : double(sqrtl(diff / norm));
}

// The accepted error: a few float epsilons per level of the transform. A wrong
// factor, sign or index gives errors of order 1.
inline double errorBound(uint64_t n) { return 2.0e-7 * (std::log2(double(n)) + 2.0); }

inline bool sameBits(float const* a, float const* b, size_t count) {
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

struct NamedTable {
    std::string name;
    fftk::IsaTable const* table;
};

// Every native build this machine runs, then the scalar back end.
inline std::vector<NamedTable> allTables() {
    fftk::IsaTable const* native[fftk::native::kMaxTables];
    int const count = fftk::native::availableTables(native);
    std::vector<NamedTable> tables;
    for (int i = 0; i < count; ++i) tables.push_back({"native" + std::to_string(i), native[i]});
    tables.push_back({"scalar", &fftk::isaScalar()});
    return tables;
}

} // namespace zr::dsp::test
