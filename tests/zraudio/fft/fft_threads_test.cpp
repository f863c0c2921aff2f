// Transform objects used from several threads at once, each thread with its
// own objects, while the back-end tables may still be under construction.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fft_test_support.h"
#include "zraudio/dsp/fft/complex_fft.h"
#include "zraudio/dsp/fft/real_fft.h"
#include "zraudio/dsp/fft/spectrum.h"

namespace zr::dsp {
namespace {

// Real forward, spectrum product and inverse: what the correlation view does.
std::vector<float> correlate(FFTEngine engine, uint32_t n) {
    RealFFT real;
    ComplexFFT complex;
    EXPECT_TRUE(real.init(n, engine));
    EXPECT_TRUE(complex.init(n, engine));
    test::SplitSignal const x(n, 7);
    std::vector<float> a(n), b(n), product(n), out(n), spectrum(2 * n);
    real.forward(x.re.data(), a.data(), a.data() + n / 2);
    real.forward(x.im.data(), b.data(), b.data() + n / 2);
    spectrumMul(a.data(), a.data() + n / 2, b.data(), b.data() + n / 2, product.data(), product.data() + n / 2, n / 2);
    real.inverse(product.data(), product.data() + n / 2, out.data(), 1.0f / float(n));
    complex.forward(x.re.data(), x.im.data(), spectrum.data(), spectrum.data() + n);
    out.insert(out.end(), spectrum.begin(), spectrum.end());
    return out;
}

TEST(FFTConcurrent, SeparateObjectsOnSeparateThreadsGiveTheSingleThreadBits) {
    constexpr int kThreads = 6;
    std::vector<std::vector<float>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        FFTEngine const engine = (t % 2) ? FFTEngine::Scalar : FFTEngine::Native;
        threads.emplace_back([&results, t, engine] { results[t] = correlate(engine, 960); });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<float> const expected = correlate(FFTEngine::Native, 960);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(test::sameBits(results[t].data(), expected.data(), expected.size())) << t;
}

} // namespace
} // namespace zr::dsp
