#pragma once

#include <atomic>

namespace zra {

// The loudest sample of the blocks since the UI thread last looked, handed
// over from the audio thread without a lock. A look that comes before the
// next block says that nothing came, rather than answering silence: the UI
// frame rate is not tied to the block rate, and a meter that showed every
// such look as silence would flicker to its floor on a steady tone.
class BlockPeak {
public:
    // Audio thread, once a block: the block's largest magnitude (0 for a
    // silent block).
    void raise(float blockPeak) {
        float seen = peak.load(std::memory_order_relaxed);
        while (blockPeak > seen && !peak.compare_exchange_weak(seen, blockPeak, std::memory_order_relaxed)) {
        }
    }
    // UI thread: the loudest sample since the last call into `out`; false,
    // with `out` untouched, when no block came since then.
    bool take(float& out) {
        const float taken = peak.exchange(kNothing, std::memory_order_relaxed);
        if (!(taken >= 0.0f)) return false;
        out = taken;
        return true;
    }
    // Forgets what came (while no block runs).
    void reset() { peak.store(kNothing, std::memory_order_relaxed); }

private:
    static constexpr float kNothing = -1.0f;
    std::atomic<float> peak{kNothing};
};

} // namespace zra
