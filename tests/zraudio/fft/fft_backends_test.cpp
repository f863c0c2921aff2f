// The native builds and the scalar back end must agree to the bit, for whole
// transforms of every size and for each kernel on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "fft_test_support.h"
#include "zraudio/dsp/fft/complex_fft.h"
#include "zraudio/dsp/fft/real_fft.h"

namespace zr::dsp {
namespace {

using fftk::IsaTable;
using fftk::PassArgs;
using test::SplitSignal;

// Every output of the transforms of one size, in a fixed order.
std::vector<float> complexOutputs(IsaTable const& table, FFTEngine engine, uint32_t n) {
    ComplexFFT fft;
    // A fatal ASSERT needs a function that returns void, so this helper can only record a failure
    // and go on.
    EXPECT_TRUE(fft.initWithTable(n, engine, table));
    SplitSignal const x(n, n);
    std::vector<float> const pairs = x.interleaved();
    // Both back ends append in the same order, so equal positions hold the same quantity. Up to
    // 4096 each direction adds four results of 2n floats, 16n in all; above that only two, 8n in
    // all.
    std::vector<float> all;
    std::vector<float> re(n), im(n), out(2 * n);
    auto keep = [&all](std::vector<float> const& v) { all.insert(all.end(), v.begin(), v.end()); };
    for (bool const inverse : {false, true}) {
        fft.run(inverse, false, false, x.re.data(), x.im.data(), re.data(), im.data());
        keep(re);
        keep(im);
        fft.run(inverse, true, true, pairs.data(), nullptr, out.data(), nullptr);
        keep(out);
        // The mixed layouts change only the first and last pass; small sizes
        // cover every plan shape of those.
        if (n > 4096) continue;
        fft.run(inverse, true, false, pairs.data(), nullptr, re.data(), im.data());
        keep(re);
        keep(im);
        fft.run(inverse, false, true, x.re.data(), x.im.data(), out.data(), nullptr);
        keep(out);
    }
    return all;
}

std::vector<float> realOutputs(IsaTable const& table, FFTEngine engine, uint32_t n) {
    RealFFT fft;
    EXPECT_TRUE(fft.initWithTable(n, engine, table));
    SplitSignal const x(n, n);
    // The n/2 real parts come first and the imaginary parts start at n/2, so n must be even.
    std::vector<float> spectrum(n), back(n);
    fft.forward(x.re.data(), spectrum.data(), spectrum.data() + n / 2);
    // The inverse takes the spectrum just computed, so a differing bit in the forward result can
    // show up in both halves of the returned vector. Unlike the complex transform, the real
    // inverse takes a scale, here 1/n.
    fft.inverse(spectrum.data(), spectrum.data() + n / 2, back.data(), 1.0f / float(n));
    spectrum.insert(spectrum.end(), back.begin(), back.end());
    return spectrum;
}

TEST(FFTBackends, EveryComplexSizeGivesTheSameBitsOnEveryBackEnd) {
    std::vector<test::NamedTable> const tables = test::allTables();
    // The scalar table is skipped in the loop below, so with fewer than two tables the test could
    // pass without comparing anything.
    ASSERT_GE(tables.size(), 2u);
    for (uint32_t const n : test::supportedSizes(1, 65536)) {
        std::vector<float> const expected = complexOutputs(fftk::isaScalar(), FFTEngine::Scalar, n);
        for (test::NamedTable const& t : tables) {
            // The table is recognised by its address, which works because isaScalar() returns the
            // same object on every call.
            if (t.table == &fftk::isaScalar()) continue;
            std::vector<float> const got = complexOutputs(*t.table, FFTEngine::Native, n);
            ASSERT_TRUE(test::sameBits(got.data(), expected.data(), expected.size())) << t.name << " n=" << n;
        }
    }
}

TEST(FFTBackends, EveryRealSizeGivesTheSameBitsOnEveryBackEnd) {
    std::vector<test::NamedTable> const tables = test::allTables();
    for (uint32_t const h : test::supportedSizes(1, 32768)) {
        // Real sizes are twice a supported complex size and so always even: h = 3 gives n = 6, and
        // the largest h gives 65536.
        uint32_t const n = 2 * h;
        std::vector<float> const expected = realOutputs(fftk::isaScalar(), FFTEngine::Scalar, n);
        for (test::NamedTable const& t : tables) {
            if (t.table == &fftk::isaScalar()) continue;
            std::vector<float> const got = realOutputs(*t.table, FFTEngine::Native, n);
            ASSERT_TRUE(test::sameBits(got.data(), expected.data(), expected.size())) << t.name << " n=" << n;
        }
    }
}

TEST(FFTBackends, ScalarAndNativeEnginesPlanAlike) {
    for (uint32_t const n : {16u, 40u, 96u, 4096u, 6000u}) {
        SCOPED_TRACE(n);
        ComplexFFT native, scalar;
        ASSERT_TRUE(native.init(n, FFTEngine::Native));
        ASSERT_TRUE(scalar.init(n, FFTEngine::Scalar));
        ASSERT_EQ(native.passCount, scalar.passCount);
        for (int p = 0; p < native.passCount; ++p) {
            EXPECT_EQ(native.passes[p].stride, scalar.passes[p].stride);
            EXPECT_EQ(native.passes[p].groups, scalar.passes[p].groups);
            // The two engines hold different kernel functions, so only the pattern of empty slots
            // can be compared, not the pointers.
            for (int slot = 0; slot < 8; ++slot)
                EXPECT_EQ(native.passes[p].kernels[slot] == nullptr, scalar.passes[p].kernels[slot] == nullptr);
        }
        // 2 * (n - 1) floats is the full length of the tables, cosines and sines of every pass
        // together.
        EXPECT_TRUE(test::sameBits(native.twiddles, scalar.twiddles, 2 * (n - 1)));
        EXPECT_EQ(scalar.dftForward, nullptr);
    }
}

TEST(FFTBackends, TablesNameThemselvesAndStayPut) {
    EXPECT_EQ(&fftk::isaScalar(), &fftk::isaScalar());
    EXPECT_EQ(&fftk::isaScalar(), &fftk::scalar::isa());
    EXPECT_STREQ(fftk::isaScalar().name, "scalar");
    EXPECT_EQ(fftk::isaScalar().lanes, 4);
#if defined(__x86_64__)
    EXPECT_EQ(fftk::native::isa().lanes, fftk::native::processorHasAvx2Fma() ? 8 : 4);
    // The name does not tell the lane count: the eight-lane build calls itself "SSE" too.
    EXPECT_STREQ(fftBackendName(), "SSE");
#else
    EXPECT_EQ(fftk::native::isa().lanes, 4);
    EXPECT_STREQ(fftBackendName(), "NEON");
#endif
    // This compares addresses, not characters: the function must hand out the chosen table's own
    // name string.
    EXPECT_EQ(fftBackendName(), fftk::native::isa().name);
}

#if defined(__x86_64__)
// The widest build the processor runs is chosen, and every narrower one it
// can run is offered for comparison; a build it cannot run never is.
TEST(FFTBackends, NativeChoiceFollowsTheProcessor) {
    IsaTable const* tables[fftk::native::kMaxTables];
    int const count = fftk::native::availableTables(tables);
    std::vector<IsaTable const*> const offered(tables, tables + count);
    auto isOffered = [&offered](IsaTable const& t) {
        return std::find(offered.begin(), offered.end(), &t) != offered.end();
    };
    bool const avx2 = fftk::native::processorHasAvx2Fma(), fma3 = fftk::native::processorHasFma3();
    // The order of preference is AVX2 with FMA, then FMA3, then SSE2, which every x86-64 processor
    // has.
    IsaTable const& expected = avx2 ? fftk::native::avx2::isa() : fma3 ? fftk::native::fma3::isa()
                                                                       : fftk::native::sse2::isa();
    EXPECT_EQ(&fftk::native::isa(), &expected);
    // The list has to start with the table that native::isa() picks.
    EXPECT_EQ(offered.front(), &expected);
    EXPECT_EQ(isOffered(fftk::native::avx2::isa()), avx2);
    EXPECT_EQ(isOffered(fftk::native::fma3::isa()), fma3);
    EXPECT_TRUE(isOffered(fftk::native::sse2::isa()));
    // One for SSE2 plus one for each further build the processor can run: three with both, two
    // with only one of them.
    EXPECT_EQ(count, 1 + int(avx2) + int(fma3));
    // The skip leaves the test here, so it must come after the checks that hold on every
    // processor. It also makes the log show that the eight-lane kernels went uncompared.
    if (!avx2) GTEST_SKIP() << "no AVX2 with FMA here: the eight-lane kernels are not compared";
    EXPECT_EQ(fftk::native::avx2::isa().lanes, 8);
    EXPECT_STREQ(fftk::native::avx2::isa().name, "SSE");
}
#endif

TEST(FFTBackends, SelectionRulesAgreeBetweenBackEnds) {
    for (IsaTable const* table : {&fftk::native::isa(), &fftk::isaScalar()}) {
        // Passes exist for radices 2, 3, 4, 5 and 8 only. An ordinary pass with another radix
        // yields null, which a caller must not call.
        EXPECT_EQ(table->selectPass(7, 4, false, false, false, false), nullptr);
        EXPECT_EQ(table->selectPass(16, 4, false, false, false, false), nullptr);
        // A first pass of any radix but 8 is the radix-4 first pass; the
        // stride and output layout of a first pass are ignored.
        EXPECT_EQ(table->selectPass(7, 1, true, false, false, false), table->selectPass(4, 1, true, false, false, false));
        EXPECT_EQ(table->selectPass(8, 1, true, false, true, true), table->selectPass(8, 9, true, false, true, false));
        // Input layout and radix do matter to a first pass, so changing either one must give
        // another function.
        EXPECT_NE(table->selectPass(8, 1, true, false, true, false), table->selectPass(8, 1, true, false, false, false));
        EXPECT_NE(table->selectPass(8, 1, true, false, false, false), table->selectPass(4, 1, true, false, false, false));
        // Stride 0 counts as a multiple of 4: the same kernel as stride 4.
        EXPECT_EQ(table->selectPass(2, 0, false, false, false, false), table->selectPass(2, 4, false, false, false, false));
        // 6 is not a multiple of 4, so it gets the same kernel as stride 1 and not the one for
        // stride 4.
        EXPECT_EQ(table->selectPass(2, 6, false, false, false, false), table->selectPass(2, 1, false, false, false, false));
        EXPECT_NE(table->selectPass(2, 6, false, false, false, false), table->selectPass(2, 4, false, false, false, false));
        for (int32_t const radix : {2, 3, 4, 5, 8}) {
            for (unsigned slot = 0; slot < 8; ++slot) {
                // Value-initialised, so all pointers are null and stride and groups are 0. A
                // kernel that loaded anything before testing its loop bounds would crash here.
                PassArgs unusedArgs{};
                fftk::PassFn const f = table->selectPass(radix, 4, false, slot & 4, slot & 2, slot & 1);
                ASSERT_NE(f, nullptr);
                f(unusedArgs); // stride 0: returns without touching a pointer
            }
        }
    }
}

// Runs one kernel on fresh output arrays (prefilled with a marker) and returns
// everything it wrote, split or interleaved as it was laid out.
struct KernelRun {
    std::vector<float> out;
};

// A value the transforms of these inputs are not expected to produce, so finding it in an output
// means the element was never written.
constexpr float kMarker = -12345.0f;

KernelRun runKernel(fftk::PassFn kernel, bool interleavedIn, bool interleavedOut, SplitSignal const& x,
                    std::vector<float> const& twRe, std::vector<float> const& twIm, uint64_t stride,
                    uint64_t groups) {
    size_t const n = x.re.size();
    std::vector<float> const pairs = x.interleaved();
    KernelRun run;
    run.out.assign(2 * n, kMarker);
    // The fields are set by position: input, output and factor pointers, each real before
    // imaginary, then stride and groups. For interleaved data the imaginary pointer is null. The
    // split output puts its imaginary half n floats after the real one.
    PassArgs args{interleavedIn ? pairs.data() : x.re.data(),
                  interleavedIn ? nullptr : x.im.data(),
                  run.out.data(),
                  interleavedOut ? nullptr : run.out.data() + n,
                  twRe.data(),
                  twIm.data(),
                  stride,
                  groups};
    kernel(args);
    // Brings interleaved results into the split order, so that runs with different layouts can be
    // compared element by element: r0 i0 r1 i1 becomes r0 r1 i0 i1.
    if (interleavedOut) {
        std::vector<float> split(2 * n);
        for (size_t i = 0; i < n; ++i) {
            split[i] = run.out[2 * i];
            split[n + i] = run.out[2 * i + 1];
        }
        run.out = split;
    }
    return run;
}

// Random factors everywhere except group 0, which holds NaN: ordinary passes
// must never read it.
void makeTwiddles(int radix, uint64_t groups, std::vector<float>& twRe, std::vector<float>& twIm) {
    // Leg j of group g has its factor at (j - 1) * groups + g. With radix 4 and three groups there
    // are nine factors, and the entries of group 0 are 0, 3 and 6.
    SplitSignal const values((radix - 1) * groups, 99);
    twRe = values.re;
    twIm = values.im;
    for (int j = 1; j < radix; ++j) {
        twRe[(j - 1) * groups] = std::numeric_limits<float>::quiet_NaN();
        twIm[(j - 1) * groups] = std::numeric_limits<float>::quiet_NaN();
    }
}

TEST(FFTBackends, PassKernelsAgreeAcrossLaneTypesLayoutsAndTablesAndSkipGroupZeroFactors) {
    std::vector<test::NamedTable> const tables = test::allTables();
    for (int32_t const radix : {2, 3, 4, 5, 8}) {
        // 8 and 16 run eight lanes where the processor has them, 4 and 12 four.
        for (uint64_t const stride : {4u, 8u, 12u, 16u}) {
            // Three groups give one that must skip its factors and two that must use them.
            uint64_t const groups = 3;
            SCOPED_TRACE(testing::Message() << "radix " << radix << " stride " << stride);
            SplitSignal const x(radix * stride * groups, uint32_t(radix * 100 + stride));
            std::vector<float> twRe, twIm;
            makeTwiddles(radix, groups, twRe, twIm);
            for (bool const inverse : {false, true}) {
                // The float kernel (chosen for stride 1) run at this stride is the reference.
                fftk::PassFn const one = fftk::isaScalar().selectPass(radix, 1, false, inverse, false, false);
                KernelRun const ref = runKernel(one, false, false, x, twRe, twIm, stride, groups);
                // NaN survives additions and multiplications, so one factor read for group 0 would
                // show up in the output. The comparison below then extends this to the other
                // kernels, whose bits must equal these.
                for (float const v : ref.out) ASSERT_FALSE(std::isnan(v)) << "a group-0 factor was read";
                for (test::NamedTable const& t : tables) {
                    for (unsigned layout = 0; layout < 4; ++layout) {
                        bool const in = layout & 2, out = layout & 1;
                        // The scalar table is not skipped here, because the reference came from
                        // the kernel for stride 1 and not from the one chosen for this stride.
                        fftk::PassFn const k = t.table->selectPass(radix, stride, false, inverse, in, out);
                        KernelRun const got = runKernel(k, in, out, x, twRe, twIm, stride, groups);
                        ASSERT_TRUE(test::sameBits(got.out.data(), ref.out.data(), ref.out.size()))
                            << t.name << " inverse " << inverse << " layout " << layout;
                    }
                }
            }
        }
    }
}

TEST(FFTBackends, FirstPassKernelsMatchTheOrdinaryPassBeyondGroupZero) {
    std::vector<test::NamedTable> const tables = test::allTables();
    for (int32_t const radix : {4, 8}) {
        // 0 to 3 groups take only the one-group path, 5 and 7 both paths;
        // with eight lanes 12 and 15 take a block of four beside eight.
        for (uint64_t const groups : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 12u, 15u, 16u}) {
            SCOPED_TRACE(testing::Message() << "radix " << radix << " groups " << groups);
            SplitSignal const x(radix * groups, uint32_t(radix + groups));
            // The extra element keeps the factor arrays from being empty when there are no groups.
            SplitSignal const factors((radix - 1) * groups + 1, 5);
            std::vector<float> twRe = factors.re, twIm = factors.im;
            // Without groups there is no group 0 entry to set, so the loop does not run.
            for (int j = 1; j < radix && groups > 0; ++j) {
                twRe[(j - 1) * groups] = 1.0f; // the planner's group-0 entries
                twIm[(j - 1) * groups] = -0.0f;
            }
            for (bool const inverse : {false, true}) {
                if (groups == 0) {
                    for (test::NamedTable const& t : tables) {
                        // Stride 1 with zero groups and only null pointers: the kernel must return
                        // before its first load or store. There is no output to compare, so the
                        // loop goes on to the next direction.
                        PassArgs nothing{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0};
                        t.table->selectPass(radix, 1, true, inverse, false, false)(nothing);
                    }
                    continue;
                }
                // The ordinary kernel leaves group 0 unmultiplied while the first-pass kernels
                // multiply it by the stored (1, −0). That is why these factors have to be real
                // values here, not NaN.
                fftk::PassFn const ordinary = fftk::isaScalar().selectPass(radix, 1, false, inverse, false, false);
                KernelRun const ref = runKernel(ordinary, false, false, x, twRe, twIm, 1, groups);
                for (test::NamedTable const& t : tables) {
                    for (bool const in : {false, true}) {
                        fftk::PassFn const first = t.table->selectPass(radix, 1, true, inverse, in, false);
                        KernelRun const got = runKernel(first, in, false, x, twRe, twIm, 1, groups);
                        size_t const n = x.re.size();
                        for (size_t e = 0; e < n; ++e) {
                            // The real half starts at 0 and the imaginary half at n, so each
                            // element is checked in both.
                            for (size_t part : {size_t(0), n}) {
                                float const a = got.out[part + e], b = ref.out[part + e];
                                // At stride 1 the outputs of group g fill the elements from g *
                                // radix on, so those below radix belong to group 0. Multiplying by
                                // (1, −0) can turn −0 into 0: with re = −0 and im = 2, re * 1 - im
                                // * −0 is 0. Hence values are compared there and bits elsewhere.
                                if (e >= size_t(radix)) {
                                    ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b))
                                        << t.name << " element " << e;
                                } else {
                                    ASSERT_EQ(a, b) << "group 0 is rotated by (1, −0): same value";
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(FFTBackends, SinglePointButterfliesGiveTheExactRootsOfUnity) {
    // Bit patterns pin down one exact float each, which matters because the results below are
    // compared without a tolerance.
    float const c8 = std::bit_cast<float>(0x3F3504F3u);
    float const c3 = std::bit_cast<float>(0x3F5DB3D7u);
    float const cos72 = std::bit_cast<float>(0x3E9E377Au), cos144 = std::bit_cast<float>(0xBF4F1BBDu);
    float const sin72 = std::bit_cast<float>(0x3F737871u), sin144 = std::bit_cast<float>(0x3F167918u);
    struct Case {
        int32_t radix;
        std::vector<float> re, im; // forward response to an impulse at input 1
    };
    // An impulse at input 1 makes output j equal to exp(-2πi * j / radix). For radix 4 this is 1,
    // -i, -1, i, so the real parts are 1, 0, -1, 0 and the imaginary parts 0, -1, 0, 1.
    Case const cases[] = {
        {2, {1, -1}, {0, 0}},
        {3, {1, -0.5f, -0.5f}, {0, -c3, c3}},
        {4, {1, 0, -1, 0}, {0, -1, 0, 1}},
        {5, {1, cos72, cos144, cos144, cos72}, {0, -sin72, -sin144, sin144, sin72}},
        {8, {1, c8, 0, -c8, -1, -c8, 0, c8}, {0, -c8, -1, -c8, 0, c8, 1, c8}},
    };
    // The constants are the nearest floats to the exact values.
    EXPECT_EQ(c8, float(sqrtl(0.5L)));
    EXPECT_EQ(c3, float(sqrtl(3.0L) / 2));
    EXPECT_EQ(cos72, float(cosl(2 * 3.141592653589793238L / 5)));
    EXPECT_EQ(sin144, float(sinl(4 * 3.141592653589793238L / 5)));
    for (Case const& c : cases) {
        for (test::NamedTable const& t : test::allTables()) {
            SCOPED_TRACE(testing::Message() << "radix " << c.radix << " " << t.name);
            ComplexFFT fft;
            // A size equal to the radix gives a plan of one pass with one group, so no factor is
            // applied and the output shows the butterfly alone.
            ASSERT_TRUE(fft.initWithTable(uint32_t(c.radix), FFTEngine::Native, t.table[0]));
            std::vector<float> inRe(c.radix, 0.0f), inIm(c.radix, 0.0f), re(c.radix), im(c.radix);
            inRe[1] = 1.0f;
            fft.forward(inRe.data(), inIm.data(), re.data(), im.data());
            for (int j = 0; j < c.radix; ++j) {
                EXPECT_EQ(re[j], c.re[j]) << j;
                // EXPECT_EQ takes −0 and 0 as equal, so the sign of a zero is left open here.
                EXPECT_EQ(im[j], c.im[j]) << j;
            }
            // The input is real, so the inverse must give the complex conjugate of the forward
            // result: the same real parts and negated imaginary parts.
            fft.inverse(inRe.data(), inIm.data(), re.data(), im.data());
            for (int j = 0; j < c.radix; ++j) {
                EXPECT_EQ(re[j], c.re[j]) << j;
                EXPECT_EQ(im[j], -c.im[j]) << j;
            }
        }
    }
}

TEST(FFTBackends, KernelsWriteOnlyTheirOutput) {
    // Stride 5 with three groups: exactly 45 elements, nothing past them.
    SplitSignal const x(3 * 5 * 3);
    // Radix 3 needs two factors for each of the three groups, six in all.
    std::vector<float> twRe(6, 0.5f), twIm(6, 0.25f);
    for (unsigned slot = 0; slot < 8; ++slot) {
        // Stride 5 is not a multiple of 4, so this picks the kernels that stride 1 also uses, here
        // once for each direction and layout.
        fftk::PassFn const k = fftk::native::isa().selectPass(3, 5, false, slot & 4, slot & 2, slot & 1);
        std::vector<float> const pairs = x.interleaved();
        // 90 floats take the 45 complex results, and the eight after them must keep the marker.
        std::vector<float> out(2 * 45 + 8, kMarker);
        PassArgs args{(slot & 2) ? pairs.data() : x.re.data(),
                      (slot & 2) ? nullptr : x.im.data(),
                      out.data(),
                      (slot & 1) ? nullptr : out.data() + 45,
                      twRe.data(),
                      twIm.data(),
                      5,
                      3};
        k(args);
        // Interleaved output fills 0 to 89 in pairs. Split output fills 0 to 44 with real and 45
        // to 89 with imaginary parts. Both cover the same 90 floats, so one check serves every
        // slot, and a marker left among them means a skipped element.
        for (size_t i = 0; i < 90; ++i) ASSERT_NE(out[i], kMarker) << slot << " " << i;
        for (size_t i = 90; i < out.size(); ++i) ASSERT_EQ(out[i], kMarker) << slot << " " << i;
    }
}

} // namespace
} // namespace zr::dsp
