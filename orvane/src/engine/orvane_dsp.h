#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "zra/core/processor.h"

namespace orvane {

// The instrument's audio processor: turns each block's note events and
// parameter values into the mono voice, rendered at 1, 2 or 4 times the host
// rate and written to both output channels. Construction, prepare and reset
// run on the owner's thread while no block runs; process on the audio
// thread, allocation-free while blocks stay within the prepared maximum.
class OrvaneDSP final : public zra::Processor {
public:
    struct Impl;

    OrvaneDSP();
    ~OrvaneDSP() override;

    void prepare(const zra::ProcessSetup& setup) override;
    void reset() override;
    void process(zra::ProcessContext& context) override;
    unsigned latencySamples() const override { return 0; }
    float tailSeconds() const override { return 12.0f; }

    // Development diagnostics: plain, unsynchronised reads and writes, to be
    // used while no block runs.
    void profileReport() const;
    int64_t nonconverged() const;
    int64_t rescued() const;
    uint64_t frozenBlocks() const;
    bool frozenNow() const;
    void setFreezeEnabled(bool enabled);
    void coreRestVolts(double& a, double& b) const;

    // The note sounding while the gate is on, else -1 (also while silent);
    // set at the end of every block, read by the editor from any thread.
    int soundingNote() const { return sounding_.load(std::memory_order_relaxed); }

    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    void publishSoundingNote();

    std::unique_ptr<Impl> impl_;
    std::atomic<int> sounding_{-1};
};

} // namespace orvane
