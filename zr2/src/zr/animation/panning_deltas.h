#pragma once

#include <cstdint>

namespace zr {

// Recent movements of one pan axis, kept to estimate the velocity at the
// moment the finger or pointer lets go.
class PanningDeltas {
public:
    static constexpr uint32_t kCapacity = 128;

    struct Sample {
        double dt = 0;
        double distance = 0;
    };

    void clear();
    void addDelta(double dt, double distance);

    // Release velocity in units per second; 0 when the recent movement is
    // too short to be a deliberate throw.
    double getAverageVelocity() const;

    uint32_t size() const { return count; }

private:
    const Sample& newest(uint32_t back) const;

    Sample samples[kCapacity] = {};
    uint32_t head = 0;
    // Counts every sample since the last clear, past the ring's capacity.
    uint32_t count = 0;
};

} // namespace zr
