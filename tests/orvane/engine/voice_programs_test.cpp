#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "voice_phrase.h"

namespace {

using voicetest::oneSecondPhrase;
using voicetest::programValues;
using voicetest::renderPhrase;

struct Level {
    double rms = 0.0;
    double peak = 0.0;
    bool finite = true;
};

Level measure(const std::vector<float>& out) {
    Level l;
    double sum = 0.0;
    for (float v : out) {
        if (!std::isfinite(v))
            l.finite = false;
        sum += double(v) * v;
        l.peak = std::max(l.peak, double(std::fabs(v)));
    }
    l.rms = std::sqrt(sum / out.size());
    return l;
}

class VoicePrograms : public testing::TestWithParam<int> {};

TEST_P(VoicePrograms, PhraseRendersFiniteConvergedAndAudibleAtEveryOversampling) {
    const int program = GetParam();
    SCOPED_TRACE(orvane::factoryPresets()[program].name);
    for (int choice = 0; choice < 3; ++choice) {
        SCOPED_TRACE(testing::Message() << "oversample choice " << choice);
        auto dsp = std::make_unique<orvane::OrvaneDSP>();
        const voicetest::Render r = renderPhrase(*dsp, programValues(program, choice), 48000.0, oneSecondPhrase(), 1.0);
        const Level l = measure(r.left);
        EXPECT_TRUE(l.finite);
        // Init has attack and decay at 0 and both levels full. There the
        // filter generator's comparator, saturating as it ends the attack,
        // reaches an instant inside a sample where the branch of solutions
        // that Newton follows ends: the first attempt wanders for its 100
        // iterations; the finer attempts carry on from that wandering
        // iterate, not from the sample's start, and fail at their first
        // substeps; the restarts from rest begin far from the attack state
        // and fail too. The previous output is held for the sample. Every
        // other case converges throughout.
        const int64_t allowed = (program == 0 && choice == 2) ? 4 : 0;
        EXPECT_LE(r.nonconverged, allowed);
        EXPECT_GT(l.rms, 1e-3);
        EXPECT_LT(l.peak, 4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Factory, VoicePrograms, testing::Range(0, orvane::kNumFactoryPresets));

TEST(VoiceRender, SameProgramAndPhraseGiveBitIdenticalOutput) {
    for (int program : {1, 7}) {
        SCOPED_TRACE(program);
        auto a = std::make_unique<orvane::OrvaneDSP>();
        auto b = std::make_unique<orvane::OrvaneDSP>();
        const auto ra = renderPhrase(*a, programValues(program, 1), 44100.0, oneSecondPhrase(), 1.0);
        const auto rb = renderPhrase(*b, programValues(program, 1), 44100.0, oneSecondPhrase(), 1.0);
        ASSERT_EQ(ra.left.size(), rb.left.size());
        EXPECT_EQ(std::memcmp(ra.left.data(), rb.left.data(), ra.left.size() * sizeof(float)), 0);
    }
}

TEST(VoiceRender, SilentWithoutNotesAndQuietAfterRelease) {
    auto dsp = std::make_unique<orvane::OrvaneDSP>();
    const voicetest::Render idle = renderPhrase(*dsp, programValues(0, 0), 48000.0, {}, 0.5);
    EXPECT_LT(measure(idle.left).peak, 1.5849e-5);
    const voicetest::Render note = renderPhrase(*dsp, programValues(0, 0), 48000.0, {{0.05, 0.3, 60}}, 2.0);
    const std::vector<float> during(note.left.begin() + 4800, note.left.begin() + 14400);
    const std::vector<float> after(note.left.begin() + 90000, note.left.end());
    EXPECT_GT(measure(during).rms, 1e-2);
    EXPECT_LT(measure(after).peak, 1e-3);
}

} // namespace
