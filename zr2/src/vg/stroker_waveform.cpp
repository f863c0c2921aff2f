// Waveform bands: two values per evenly spaced column, joined column to
// column into a strip, plain or with a fringe outside both long edges.

#include "vg/stroker.h"
#include "vg/stroker_mesh.h"

namespace vg {

using namespace strk;

namespace {

bool usableWaveform(const float* samples, uint32_t count, float x0, float dx) {
    return count >= 2 && usablePoints(samples, count) && usableValue(x0) && usableValue(dx);
}

// Starts a new mesh with copies of the last k vertices of the delivered one.
void restartWithLast(Stroker* s, uint32_t k, FlushCallback cb) {
    Vec2 positions[4];
    uint32_t colors[4];
    const uint32_t first = s->numVertices - k;
    for (uint32_t j = 0; j < k; ++j) {
        positions[j] = s->positions[first + j];
        colors[j] = s->colors[first + j];
    }
    deliver(s, cb, true, false);
    ensureRoom(s, k, 0, false);
    for (uint32_t j = 0; j < k; ++j) addVertex(s, positions[j], colors[j]);
}

// One long edge of the anti-aliased band: the offset of its fringe at each
// column. side is +1 for the left-hand normal, -1 for the right-hand one.
struct FringeEdge {
    float side;
    float width;

    Vec2 normal(Vec2 dir) const {
        return leftNormal(dir) * side;
    }

    // Offset at an inner column from its incoming and outgoing segment.
    Vec2 inner(Vec2 in, float inLenSq, Vec2 out, float outLenSq, Vec2 chord) const {
        float meanSq;
        const Vec2 m = miterVector(normal(in), normal(out), meanSq);
        const float shorter = inLenSq < outLenSq ? inLenSq : outLenSq;
        const bool miterShort = 16.0f * meanSq >= 1.0f;
        const bool reaches = meanSq * (1.0f + shorter / (width * width)) >= 1.0f;
        if (miterShort && reaches) return m * width;
        float chordLenSq;
        return normal(direction({0.0f, 0.0f}, chord, chordLenSq)) * width;
    }
};

} // namespace

void strokerWaveform(Stroker* s, const float* samples, uint32_t count, float x0, float dx, uint32_t color0,
                     uint32_t color1, FlushCallback cb) {
    if (!usableWaveform(samples, count, x0, dx)) return;
    const uint32_t cap = s->vertexCap > 4 ? s->vertexCap : 4;
    resetCounts(s);
    ensureRoom(s, 2, 0, false);
    addVertex(s, {x0, samples[1]}, color0);
    addVertex(s, {x0, samples[0]}, color1);
    for (uint32_t i = 1; i < count; ++i) {
        if (s->numVertices + 2 > cap) restartWithLast(s, 2, cb);
        ensureRoom(s, 2, 6, false);
        const float x = x0 + float(i) * dx;
        const uint32_t n = addVertex(s, {x, samples[2 * i + 1]}, color0);
        addVertex(s, {x, samples[2 * i]}, color1);
        addTriangle(s, n - 2, n, n + 1);
        addTriangle(s, n - 2, n + 1, n - 1);
    }
    deliver(s, cb, true, false);
}

void strokerWaveformAA(Stroker* s, const float* samples, uint32_t count, float x0, float dx, uint32_t color0,
                       uint32_t color1, FlushCallback cb) {
    if (!usableWaveform(samples, count, x0, dx) || !(s->fringeWidth <= 1e18f)) return;
    const uint32_t cap = s->vertexCap > 8 ? s->vertexCap : 8;
    const float w = s->fringeWidth > 1.0f ? s->fringeWidth : 1.0f;
    // The b edge (second value) has its fringe on the left of travel, the a
    // edge on the right.
    const FringeEdge edges[2] = {{1.0f, w}, {-1.0f, w}};
    auto value = [samples](uint32_t i, int edge) { return samples[2 * i + 1 - edge]; };
    auto columnX = [x0, dx](uint32_t i) { return x0 + float(i) * dx; };

    // Incoming direction and squared length per edge, for the column at hand.
    Vec2 in[2] = {};
    float inLenSq[2] = {};
    resetCounts(s);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = columnX(i);
        Vec2 offsets[2];
        Vec2 out[2] = {};
        float outLenSq[2] = {};
        for (int e = 0; e < 2; ++e) {
            if (i + 1 < count) {
                const float step = i == 0 ? dx : columnX(i + 1) - x;
                out[e] = direction({0.0f, 0.0f}, {step, value(i + 1, e) - value(i, e)}, outLenSq[e]);
            }
            if (i == 0) {
                offsets[e] = edges[e].normal(out[e]) * w;
            } else if (i + 1 == count) {
                offsets[e] = edges[e].normal(in[e]) * w;
            } else {
                const Vec2 chord{columnX(i + 1) - columnX(i - 1), value(i + 1, e) - value(i - 1, e)};
                offsets[e] = edges[e].inner(in[e], inLenSq[e], out[e], outLenSq[e], chord);
            }
        }
        if (i > 0 && s->numVertices + 4 > cap) restartWithLast(s, 4, cb);
        ensureRoom(s, 4, 18, false);
        const Vec2 b{x, value(i, 0)};
        const Vec2 a{x, value(i, 1)};
        const uint32_t c = addVertex(s, b + offsets[0], transparent(color0));
        addVertex(s, b, color0);
        addVertex(s, a, color1);
        addVertex(s, a + offsets[1], transparent(color1));
        if (i > 0) {
            const uint32_t p = c - 4;
            for (uint32_t k = 0; k < 3; ++k) {
                addTriangle(s, p + k, c + k, c + k + 1);
                addTriangle(s, p + k, c + k + 1, p + k + 1);
            }
        }
        for (int e = 0; e < 2; ++e) {
            in[e] = out[e];
            inLenSq[e] = outLenSq[e];
        }
    }
    deliver(s, cb, true, false);
}

} // namespace vg
