#pragma once

#include <cstdint>

namespace zr::dsp::synth {

// Coefficients of the half-band all-pass decimator stages: row 0 is the
// steep 9-coefficient stage that runs last, at the lowest rate.
extern const double kHalfbandIirCoefs[4][9];
extern const int kHalfbandIirNumCoefs[4];

// Decimator from 2x/4x/8x/16x oversampled audio to the base rate: up to four
// halving stages in series, each a polyphase half-band IIR built from two
// branches of first-order all-passes. Low latency at the cost of non-linear
// phase. No allocation; not thread-safe.
template <typename T>
class OversamplerIir {
public:
    struct Section {
        T c = 0;
        T x1 = 0;
        T y1 = 0;
    };

    struct Stage {
        Section branchA[9];
        Section branchB[9];
        int32_t countA = 0;
        int32_t countB = 0;
        T delay = 0;  // held odd sample of branch B
    };

    // Rounds factor down to a power of two, from 1 up to 16, and activates
    // that many halving stages. Stages newly switched on are cleared first.
    void setFactor(int32_t factor);

    int32_t factor() const { return 1 << activeStages; }

    // Consumes factor() consecutive samples and returns one.
    T down(const T* in);

    // Silences every loaded stage (coefficients stay).
    void clear();

    Stage stages[4];
    int32_t activeStages = 0;
    int32_t loadedStages = 0;
    T work[2][16] = {};

private:
    void loadStage(int32_t stage);
    static void clearStage(Stage& stage);
    static T runChain(Section* sections, int32_t count, T x);
};

extern template class OversamplerIir<double>;
extern template class OversamplerIir<float>;

} // namespace zr::dsp::synth
