// Strokes and fills random polylines with every operation of the stroker and
// checks each delivered mesh: indices inside the mesh, whole triangles, no
// mesh beyond the 16-bit range, every position and distance finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vg/stroker.h"
#include "vg/vg_allocator.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;

    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    float unit() { return float(byte()) / 255.0f; }
    float raw() {
        uint8_t b[4] = {byte(), byte(), byte(), byte()};
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
};

// Largest mesh the operation at hand may deliver.
uint32_t g_limit = 0xFFFF;

uint32_t atLeast(uint32_t cap, uint32_t least) {
    return cap > least ? cap : least;
}

void check(void*, vg::Mesh* mesh) {
    if (mesh->numVertices == 0 || mesh->numVertices > g_limit || mesh->numVertices > 0xFFFF) std::abort();
    if (mesh->numIndices % 3 != 0) std::abort();
    for (uint32_t i = 0; i < mesh->numIndices; ++i)
        if (mesh->indices[i] >= mesh->numVertices) std::abort();
    for (uint32_t v = 0; v < mesh->numVertices; ++v) {
        if (!std::isfinite(mesh->positions[v].x) || !std::isfinite(mesh->positions[v].y)) std::abort();
        if (mesh->distances != nullptr && !std::isfinite(mesh->distances[v])) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vgu::DefaultAllocator allocator;
    static vg::Stroker* s = vg::createStroker(&allocator, 0xFFFF);
    Reader in{data, size};
    const uint8_t flags = in.byte();
    const bool closed = flags & 1;
    const bool dashed = flags & 2;
    const bool rawFloats = flags & 4;
    const auto lineCap = vg::LineCap(in.byte() % 4);
    const auto join = vg::LineJoin(in.byte() % 4);
    static constexpr uint32_t kCaps[] = {0, 3, 8, 20, 64, 300, 4096, 0xFFFF};
    const uint32_t cap = kCaps[in.byte() % 8];
    s->vertexCap = cap;
    const float scale = 0.05f + 20.0f * in.unit();
    const float tolerance = 0.01f + in.unit();
    const float fringe = 3.0f * in.unit();
    vg::strokerReset(s, scale, tolerance, fringe);
    const float width = rawFloats ? in.raw() : 40.0f * in.unit();
    const float miterLimit = rawFloats ? in.raw() : 10.0f * in.unit();
    const uint32_t color = 0xFF000000u | in.byte();

    std::vector<float> xy;
    while (in.size > 0 && xy.size() < 2 * 600) {
        if (rawFloats) {
            xy.push_back(in.raw());
        } else {
            // Small integer grid: repeated, collinear and reversed points
            // come up often.
            xy.push_back(float(int8_t(in.byte())) * 0.5f);
        }
    }
    const auto n = uint32_t(xy.size() / 2);
    const vg::FlushCallback cb{nullptr, check};

    // A cap below an operation's largest step is raised to that step.
    g_limit = atLeast(cap, 4112);
    vg::strokerPolylineStroke(s, xy.data(), n, closed, width, lineCap, join, miterLimit, dashed, cb);
    vg::strokerPolylineStrokeAA(s, xy.data(), n, closed, color, width, lineCap, join, miterLimit, dashed, cb);
    g_limit = atLeast(cap, 20);
    vg::strokerPolylineStrokeAAThin(s, xy.data(), n, closed, color, lineCap, join, miterLimit, dashed, cb);
    vg::strokerConvexFill(s, xy.data(), n, cb);
    vg::strokerConvexFillAA(s, xy.data(), n, color, cb);
    vg::strokerWaveform(s, xy.data(), n, 0.0f, width, color, color, cb);
    vg::strokerWaveformAA(s, xy.data(), n, 3.0f, 0.5f, color, color, cb);
    // The tessellator's chunks: a cap of 0 means the 16-bit maximum.
    g_limit = cap == 0 ? 0xFFFE : atLeast(cap, 16);
    for (int aa = 0; aa < 2; ++aa) {
        vg::strokerConcaveFillBegin(s);
        // Two contours from the one point list: the whole and its first half.
        vg::strokerConcaveFillAddContour(s, xy.data(), n);
        vg::strokerConcaveFillAddContour(s, xy.data(), n / 2);
        const auto rule = vg::FillRule(flags >> 7);
        if (aa) {
            vg::strokerConcaveFillEndAA(s, color, rule, cb);
        } else {
            vg::strokerConcaveFillEnd(s, rule, cb);
        }
    }
    if (s->numVertices != 0 || s->numIndices != 0) std::abort();
    return 0;
}
