#pragma once

#include "zra/core/block_peak.h"
#include "zra/core/processor.h"

namespace gain {

// The positions of the parameters in the descriptor's table.
inline constexpr unsigned kGainParam = 0;
inline constexpr unsigned kBypassParam = 1;

// Two channels in, two out, scaled by the gain in dB, or passed through
// as they came while bypassed. It hands the largest sample of its blocks to
// the editor's meter.
class GainProcessor : public zra::Processor {
public:
    void prepare(const zra::ProcessSetup& setup) override;
    void reset() override;
    void process(zra::ProcessContext& context) override;

    // The loudest sample since the editor last looked; the audio thread
    // raises it at the end of every block.
    zra::BlockPeak peak;
};

} // namespace gain
