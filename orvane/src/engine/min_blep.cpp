#include "engine/min_blep.h"

#include <cmath>
#include <complex>
#include <vector>

namespace kvdsp {

namespace {

using Complex = std::complex<double>;

// In-place radix-2 FFT; inverse when sign is +1 (unscaled).
void fft(std::vector<Complex>& a, int sign) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = sign * 2.0 * M_PI / static_cast<double>(len);
        Complex wl(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                Complex u = a[i + k];
                Complex v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

std::vector<double> windowedSinc(int length, double cutoff, int pointsPerSample) {
    std::vector<double> h(length);
    double centre = (length - 1) / 2.0;
    for (int p = 0; p < length; ++p) {
        double t = (p - centre) / pointsPerSample;  // in samples
        double x = 2.0 * cutoff * t;
        double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        double phase = 2.0 * M_PI * p / (length - 1);
        double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        h[p] = 2.0 * cutoff * sinc * window;
    }
    return h;
}

// Same magnitude response, all zeros inside the unit circle: fold the real
// cepstrum onto positive times and exponentiate back.
std::vector<double> minimumPhase(const std::vector<double>& h) {
    size_t n = 1;
    while (n < 8 * h.size()) n <<= 1;
    std::vector<Complex> a(n);
    for (size_t i = 0; i < h.size(); ++i) a[i] = h[i];
    fft(a, -1);
    for (Complex& v : a) v = std::log(std::max(std::abs(v), 1e-12));
    fft(a, +1);
    for (Complex& v : a) v /= static_cast<double>(n);
    for (size_t i = 1; i < n / 2; ++i) a[i] *= 2.0;
    for (size_t i = n / 2 + 1; i < n; ++i) a[i] = 0.0;
    fft(a, -1);
    for (Complex& v : a) v = std::exp(v);
    fft(a, +1);
    std::vector<double> out(h.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = a[i].real() / static_cast<double>(n);
    return out;
}

} // namespace

template <int Z, int C, int P>
const double* MinPhaseKernel<Z, C, P>::kH() {
    static const std::vector<double> kernel = [] {
        std::vector<double> h = minimumPhase(windowedSinc(kLength, C / 10000.0, P));
        // Delay the impulse so that its step is half way at the ideal
        // transition: the correction then starts before the naive edge.
        double total = 0;
        for (double v : h) total += v;
        double acc = 0;
        int half = 0;
        while (half < kLength && acc + h[half] < 0.5 * total) acc += h[half++];
        int delay = 4 * P - half;
        if (delay < 0) delay = 0;
        std::vector<double> out(kLength, 0.0);
        for (int p = delay; p < kLength; ++p) out[p] = h[p - delay] * P / total;
        return out;
    }();
    return kernel.data();
}

template <int Z, int C, int P>
const MinBlepTableT<Z, C, P>& MinBlepTableT<Z, C, P>::instance() {
    static const MinBlepTableT table;
    return table;
}

template <int Z, int C, int P>
MinBlepTableT<Z, C, P>::MinBlepTableT() {
    const double* kh = Kernel::kH();
    double sum = 0;
    for (int p = 0; p < kLength; ++p) sum += kh[p];
    double acc = 0;
    for (int p = 0; p < kLength; ++p) {
        double k = kh[p] * P / sum;
        step[p] = acc + k * 0.5 / P;
        acc += k / P;
    }
    for (int p = 0; p < kLength - 1; ++p) step[p] /= acc;
    step[0] = 0.0;
    step[kLength - 1] = 1.0;
}

template <int Z, int C, int P>
double MinBlepTableT<Z, C, P>::stepAt(double position) const {
    const int last = kLength - 1;
    if (position <= 0) return 0.0;
    if (position >= last) return step[last];
    int i = static_cast<int>(position);
    double u = position - i;
    double y0 = step[i];
    double ym1 = i == 0 ? 0.0 : step[i - 1];
    double y1 = step[i + 1];
    double y2 = i + 2 <= last ? step[i + 2] : step[last];
    return y0 + u * ((y1 - ym1) * 0.5 + u * (ym1 - 2.5 * y0 + 2.0 * y1 - y2 * 0.5 + u * (1.5 * (y0 - y1) + (y2 - ym1) * 0.5)));
}

void BlepChannelT::reset(double level) {
    for (int i = 0; i < kSize; ++i) {
        ring[i] = level;
        residual[i] = 0.0;
    }
    writeIndex = 0;
}

void BlepChannelT::insertStep(double height, double position) {
    const MinBlepTable& table = MinBlepTable::instance();
    // Tap t lands kSize - kDelay slots after the write index, wrapping once:
    // the taps before the wrap, then the rest from slot 0.
    const int first = writeIndex + kSize - kDelay < kSize ? writeIndex + kSize - kDelay : writeIndex - kDelay;
    const int beforeWrap = kSize - first;
    double* slot = residual + first;
    for (int t = 0; t < kSize; ++t) {
        if (t == beforeWrap) slot = residual;
        double q = t - 3 - position;
        double v = table.stepAt((q + 4.0) * 64.0);
        // The correction cancels the naive jump where the ring actually
        // shows it, kDelay samples late. Testing q >= 0 instead would agree
        // for every position but 0, an edge at the very start of the sample,
        // and there put a spike of -height one sample early.
        double naive = t >= kDelay ? 1.0 : 0.0;
        *slot++ += height * (v - naive);
    }
}

double BlepChannelT::output(double level) {
    ring[writeIndex] = level;
    const int read = writeIndex >= kDelay ? writeIndex - kDelay : writeIndex + kSize - kDelay;
    double y = ring[read] + residual[read];
    residual[read] = 0.0;
    writeIndex = writeIndex + 1 == kSize ? 0 : writeIndex + 1;
    return y;
}

template struct MinPhaseKernel<32, 4375, 64>;
template class MinBlepTableT<32, 4375, 64>;

} // namespace kvdsp
