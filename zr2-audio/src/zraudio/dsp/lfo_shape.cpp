/*
 * Evaluates and edits a curve stored as sorted breakpoints. The eval method reads the segment
 * around x, while the editing methods shift the array in place and keep markerIndex on the same
 * point. The modulated flag is derived from the points' slots, so code that writes slots directly
 * has to call updateModulated afterwards.
 */
#include "zraudio/dsp/lfo_shape.h"

#include <algorithm>
#include <cmath>

namespace zr::dsp::synth {

float LfoShape::eval(float x) const {
    if (count <= 0) return 0;
    if (count == 1 || x <= points[0].x) return points[0].y;
    if (x >= points[count - 1].x) return points[count - 1].y;
    int a = 0;
    while (a < count - 2 && !(x <= points[a + 1].x)) ++a;
    const Point& p = points[a];
    const Point& q = points[a + 1];
    float t = p.x < q.x ? (x - p.x) / (q.x - p.x) : 0.0f;
    // The exponent is 2^(-2 * curve): curve 0.5 gives 0.5, so t = 0.25 becomes 0.5 and the segment
    // rises early. Near-zero curves skip the pow and stay linear.
    if (std::fabs(p.curve) >= 0.0001f) t = std::pow(t, std::exp2(-2 * p.curve));
    return p.y + t * (q.y - p.y);
}

int LfoShape::insertPoint(float x, float y) {
    if (count >= kMaxPoints) return -1;
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    int at = 0;
    while (at < count && points[at].x < x) ++at;
    for (int i = count; i > at; --i) points[i] = points[i - 1];
    points[at] = Point{};
    points[at].x = x;
    points[at].y = y;
    ++count;
    if (markerIndex >= at) ++markerIndex;
    return at;
}

void LfoShape::removePoint(int index) {
    if (index < 0 || index >= count) return;
    for (int i = index; i < count - 1; ++i) points[i] = points[i + 1];
    --count;
    if (markerIndex == index) markerIndex = -1;
    else if (markerIndex > index) --markerIndex;
    updateModulated();
}

void LfoShape::updateModulated() {
    modulated = false;
    for (int i = 0; i < count; ++i) modulated |= points[i].xModSlot >= 0 || points[i].yModSlot >= 0;
}

bool LfoShape::equals(const LfoShape& o) const {
    // The modulated flag is not compared because it follows from the slots below.
    if (count != o.count || markerIndex != o.markerIndex) return false;
    for (int i = 0; i < 4; ++i)
        if (auxBytes[i] != o.auxBytes[i]) return false;
    for (int i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = o.points[i];
        if (a.x != b.x || a.y != b.y || a.curve != b.curve || a.xModSlot != b.xModSlot || a.yModSlot != b.yModSlot ||
            a.xModDepth != b.xModDepth || a.yModDepth != b.yModDepth)
            return false;
    }
    return true;
}

} // namespace zr::dsp::synth
