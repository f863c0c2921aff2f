/*
 * Checks wavetable reading and the warp functions against expected values listed in the tests. The
 * sampling tests build small one-level tables and read them through sampleAtLevel by phase, level
 * and frame position, with or without the per-frame phase offsets. The warp tests run lists of
 * mode, input and expected result through warpPhase and warpShapeIdeal, within a small tolerance.
 */
#include "zraudio/dsp/wavetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zr::dsp::synth {
namespace {

// Frames of one level of length n, filled by fn(frame, index).
struct Table {
    // The table points into this object's own vectors and ints, so a Table must stay where it was
    // built: a copy would still point at the source's members.
    Table(int frames, int n, float (*fn)(int, int)) : data(size_t(frames * n)), offsets(size_t(frames), 0.0f) {
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < n; ++i) data[size_t(f * n + i)] = fn(f, i);
        length = n;
        table.data = data.data();
        table.phaseOffsets = offsets.data();
        table.levelLength = &length;
        table.levelOffset = &offset;
        table.levelCount = 1;
        table.frameStride = n;
        table.frameCount = frames;
    }
    std::vector<float> data, offsets;
    int length = 0, offset = 0;
    Wavetable table;
};

// One cycle takes 64 samples and the frame number is ignored, so a table filled with this must
// have length 64 to wrap cleanly.
float sine(int, int i) { return float(std::sin(2 * std::numbers::pi * i / 64)); }

TEST(WavetableSampling, InterpolatesACycleAndCrossfadesFrames) {
    Table sines(1, 64, sine);
    for (float p : {0.0f, 0.013f, 0.25f, 0.6071f, 0.999f})
        EXPECT_NEAR(sines.table.sampleAtLevel(p, 0, 0, false), std::sin(2 * std::numbers::pi * p), 2e-5) << p;
    // Every tap at a sample point gives that sample exactly.
    EXPECT_FLOAT_EQ(sines.table.sampleAtLevel(10.0f / 64, 0, 5, false), sines.data[10]);
    Table levels(3, 8, [](int f, int) { return float(f); });
    struct Case {
        float position, value;
    };
    // Fractional positions blend neighbouring frames: 1.5 gives half of frame 1 and half of frame
    // 2. Positions outside the three frames stop at the nearest end, so 7 reads frame 2 and -1
    // reads frame 0.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{1.5f, 1.5f}, Case{2, 2}, Case{7, 2}, Case{-1, 0}})
        EXPECT_NEAR(levels.table.sampleAtLevel(0.3f, 0, c.position, false), c.value, 1e-6) << c.position;
    EXPECT_EQ(Wavetable().sampleAtLevel(0.5f, 0, 0, false), 0);
}

TEST(WavetableSampling, AlignedReadsShiftEachFrameByItsOffset) {
    Table ramps(2, 64, sine);
    ramps.offsets[1] = 0.25f;
    // Frame 1 read a quarter cycle on: sin at 0.25 is 1.
    EXPECT_NEAR(ramps.table.sampleAtLevel(0, 0, 1, true), 1, 1e-5);
    // Aligned, frame 0 gives 0 and frame 1 gives 1, so halfway is 0.5. Unaligned, both frames read
    // sin 0 and the blend stays 0.
    EXPECT_NEAR(ramps.table.sampleAtLevel(0, 0, 0.5f, true), 0.5f, 1e-5);
    EXPECT_NEAR(ramps.table.sampleAtLevel(0, 0, 0.5f, false), 0, 1e-5);
}

TEST(WavetableWarps, PhaseWarps) {
    struct Case {
        int mode;
        float amount, phase, result;
    };
    // Mode 99 shows that a mode without a warp returns the phase unchanged.
    const Case cases[] = {
        {35, 1, 0.3f, 0},       {35, 1, 0.7f, 0.5f},     {35, 0, 0.3f, 0.3f},   {5, 1, 0.25f, 0.5f},
        {5, 1, 0.75f, 0.5f},    {12, 0, 0.3f, 0.3f},     {12, 1, 0.05f, 0.25f}, {50, 1, 0.5f, 0.5f},
        {6, 1, 0.5f, 0.25f},    {46, 1, 0.5f, 0.75f},    {47, 0.5f, 0.3f, 0.3f}, {47, 1, 0.5f, 0.25f},
        {4, 1, 0.25f, 0.25f + 0.9f / (2 * std::numbers::pi_v<float>)}, {99, 1, 0.4f, 0.4f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(warp::warpPhase(c.phase, c.mode, c.amount), c.result, 1e-5) << c.mode << " " << c.amount;
}

TEST(WavetableWarps, Shapers) {
    struct Case {
        int mode;
        float in, out;
    };
    const Case cases[] = {
        {1, 3, 1},           {1, 5, 1},       {1, -1, -28.0f / 36}, {2, 5, 1},           {3, 1, std::sin(1.0f)},
        {22, -0.2f, -0.19737533f / 1.1973753f}, {23, -1, -(1 - std::exp(-1.0f))},  {24, 2, 1},
        {25, -1, -1},        {25, 1, 1},      {26, 0.3f, 0},        {27, -1, std::tanh(-2.0f) / 2},
        {28, -1, 28.0f / 36}, {29, 0.5f, std::sin(0.25f * std::numbers::pi_v<float>)}, {30, 1, 1 / std::sqrt(2.0f)},
        {31, 2, 2.0f / 3},   {32, -1, -0.6f}, {10, 7, 7},
    };
    for (const Case& c : cases) EXPECT_NEAR(warp::warpShapeIdeal(c.in, c.mode), c.out, 1e-6) << c.mode << " " << c.in;
}

} // namespace
} // namespace zr::dsp::synth
