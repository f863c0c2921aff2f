/*
 * Reduces a group of oversampled samples to one by running halving stages from the highest index
 * down to stage 0. The setFactor method picks the stages and loads their coefficients; down then
 * carries each stage's filter history from call to call, so one instance serves one continuous
 * signal.
 */
#include "zraudio/dsp/oversampler_iir.h"

#include <algorithm>

namespace zr::dsp::synth {

const double kHalfbandIirCoefs[4][9] = {
    {0.030056471440868836, 0.11361863769336279, 0.23391209152677755, 0.3709574055630915, 0.5080922671877239,
     0.6352778911517134, 0.7492580196861427, 0.8521612309081639, 0.9500794549889766},
    {0.042454439555322805, 0.17073896638055033, 0.39331856747028787, 0.7457127173448399},
    {0.042454439555322805, 0.17073896638055033, 0.39331856747028787, 0.7457127173448399},
    {0.042454439555322805, 0.17073896638055033, 0.39331856747028787, 0.7457127173448399},
};
const int kHalfbandIirNumCoefs[4] = {9, 4, 4, 4};

namespace {

int32_t stagesForFactor(int32_t factor) {
    if (factor < 2) return 0;
    if (factor < 4) return 1;
    if (factor < 8) return 2;
    if (factor < 16) return 3;
    return 4;
}

} // namespace

template <typename T>
void OversamplerIir<T>::clearStage(Stage& stage) {
    for (Section& s : stage.branchA) s.x1 = s.y1 = 0;
    for (Section& s : stage.branchB) s.x1 = s.y1 = 0;
    stage.delay = 0;
}

template <typename T>
void OversamplerIir<T>::loadStage(int32_t stage) {
    Stage& st = stages[stage];
    int32_t row = std::min(stage, 3);
    st.countA = 0;
    st.countB = 0;
    for (int32_t k = 0; k < kHalfbandIirNumCoefs[row]; ++k) {
        T c = static_cast<T>(kHalfbandIirCoefs[row][k]);
        // Coefficients alternate between the branches: row 0 gives five to A and four to B, the
        // other rows two to each.
        if (k % 2 == 0) {
            st.branchA[st.countA++].c = c;
        } else {
            st.branchB[st.countB++].c = c;
        }
    }
    clearStage(st);
}

template <typename T>
void OversamplerIir<T>::setFactor(int32_t factor) {
    int32_t s = stagesForFactor(factor);
    if (s == activeStages) return;
    for (int32_t t = loadedStages; t < s; ++t) loadStage(t);
    // Going from 16 to 2 and back to 16 reuses the loaded coefficients but clears stages 1 to 3,
    // whose history is stale. Stage 0 keeps running undisturbed.
    for (int32_t t = activeStages; t < s; ++t) clearStage(stages[t]);
    loadedStages = std::max(loadedStages, s);
    activeStages = s;
}

template <typename T>
void OversamplerIir<T>::clear() {
    for (int32_t t = 0; t < loadedStages; ++t) clearStage(stages[t]);
}

template <typename T>
T OversamplerIir<T>::runChain(Section* sections, int32_t count, T x) {
    for (int32_t k = 0; k < count; ++k) {
        Section& s = sections[k];
        // A first-order all-pass: a constant input settles to itself, and only phase changes with
        // frequency.
        T y = s.x1 + s.c * (x - s.y1);
        s.x1 = x;
        s.y1 = y;
        x = y;
    }
    return x;
}

template <typename T>
T OversamplerIir<T>::down(const T* in) {
    if (activeStages == 0) return in[0];
    int32_t n = 1 << activeStages;
    T* src = work[0];
    T* dst = work[1];
    std::copy(in, in + n, src);
    // For factor 8, stages 2, 1 and 0 shrink the block from 8 to 4, 2 and 1 samples.
    for (int32_t t = activeStages - 1; t >= 0; --t) {
        Stage& st = stages[t];
        n /= 2;
        for (int32_t j = 0; j < n; ++j) {
            T a = runChain(st.branchA, st.countA, src[2 * j]);
            // Branch B takes the odd sample of the previous pair, so it must run before delay is
            // overwritten.
            T b = runChain(st.branchB, st.countB, st.delay);
            st.delay = src[2 * j + 1];
            dst[j] = T(0.5) * (a + b);
        }
        std::swap(src, dst);
    }
    return src[0];
}

// The method bodies live in this source file, so other files can link only these two
// instantiations.
template class OversamplerIir<double>;
template class OversamplerIir<float>;

} // namespace zr::dsp::synth
