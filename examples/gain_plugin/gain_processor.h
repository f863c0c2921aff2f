#pragma once

#include "zra/core/processor.h"

#include <atomic>

namespace gain {

// The position of the gain in the descriptor's parameter table.
inline constexpr unsigned kGainParam = 0;

// Two channels in, two out, scaled by the gain in dB. It keeps the largest
// sample it wrote since the editor last looked, for the editor's meter.
class GainProcessor : public zra::Processor {
public:
    void prepare(const zra::ProcessSetup& setup) override;
    void reset() override;
    void process(zra::ProcessContext& context) override;

    // UI thread: the peak since the last call (0 to 1 and beyond), and a
    // fresh start for the next.
    float takePeak() { return peak.exchange(0.0f, std::memory_order_relaxed); }

private:
    // Audio thread: raises the peak without waiting on the UI thread.
    void raisePeak(float blockPeak);

    std::atomic<float> peak{0.0f};
};

} // namespace gain
