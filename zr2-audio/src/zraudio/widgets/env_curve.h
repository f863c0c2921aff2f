#pragma once

namespace zr {

class DrawList;

// The bend of an envelope segment: a curve value -1..1 becomes a bias k, and
// a segment runs along f(t) = (1 - e^(-k t)) / (1 - e^(-k)) (mirrored for
// negative k), straight for k near 0.
float curveToBias(float curve);
float biasedFraction(float t, float bias);
// Appends 18 points of the bent segment from (x0, y0), which the path has
// already reached, to (x1, y1).
void addBiasedSegment(DrawList* list, float x0, float y0, float x1, float y1, float bias);

} // namespace zr
