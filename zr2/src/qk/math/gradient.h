#pragma once

#include <cstdint>

#include "qk/container/small_vector.h"
#include "qk/math/color.h"

namespace qk {

enum class GradientType : uint8_t {
    Linear = 0,
    Radial = 1,
};

// A stop of the ramp. midpoint (0..1 of the distance to the next stop) is
// where the 50/50 mix of the two colours lands; 0.5 gives a linear blend.
// Unused on the final stop.
struct GradientStop {
    Color color;
    float position = 0;
    float midpoint = 0.5f;
};

// A colour ramp over 0..1: stops sorted by position, mixed in premultiplied
// alpha. Up to 8 stops live inside the object. The editing operations keep
// positions in 0..1 and non-decreasing and midpoints in 0.0001..0.9999;
// sortByPosition and clamp restore that after direct edits of stops.
class Gradient {
public:
    static constexpr float kMinMidpoint = 1e-4f;
    static constexpr float kMaxMidpoint = 0.9999f;

    SmallVector<GradientStop, 8> stops;
    // Set and read by the gradient editor only.
    GradientType type = GradientType::Linear;

    int count() const { return int(stops.size()); }

    Color colorAt(float t) const;
    // Inserted behind every stop at the same or a smaller position; returns
    // its index.
    int addStop(float position, Color color, float midpoint);
    int addStopSampled(float position);
    void removeStop(int i);
    void sortByPosition();
    // Mirrors the gradient: positions become 1 - position, and each midpoint
    // is seen from the other side of its segment.
    void reverse();
    void clamp();

    // Limited by the neighbouring stops; true when the position changed.
    bool setStopPosition(int i, float position);
    bool setStopColor(int i, Color color);
    bool setStopMidpoint(int i, float midpoint);

private:
    bool validIndex(int i) const { return i >= 0 && i < count(); }
};

} // namespace qk
