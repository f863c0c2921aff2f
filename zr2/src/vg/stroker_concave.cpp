// Concave and self-intersecting fills through the polygon tessellator. All of
// its memory comes from one 16 MiB arena of the stroker, reset at the start
// of every fill; a fill that needs more fails as a whole. The anti-aliased
// form first asks for the filled region's outline, builds a fringe strip
// outside it, then fills the outline's interior.

#include "vg/libtess_glu.h"
#include "vg/stroker.h"
#include "vg/stroker_mesh.h"
#include "vg/vg_allocator.h"
#include "vg/vg_util.h"

namespace vg {

using namespace strk;

namespace {

constexpr uint32_t kScratchBytes = 16u * 1024u * 1024u;
// Most vertices one outline point adds (three), a carried pair and the
// re-appended first pair, rounded up.
constexpr uint32_t kFringeReserve = 8;

int windingRule(FillRule rule) {
    return rule == FillRule::NonZero ? TESS_WINDING_NONZERO : TESS_WINDING_ODD;
}

// Hands each chunk of the tessellator's triangles out as a mesh; colors, when
// given, holds at least the largest chunk's vertex count.
void deliverChunks(TESStesselator* tess, const uint32_t* colors, FlushCallback cb) {
    const TESSreal* vertices = tessGetVertices(tess);
    const TESSindex* elements = tessGetElements(tess);
    const TESSchunk* chunks = tessGetChunks(tess);
    for (int c = 0; c < tessGetChunkCount(tess); ++c) {
        const TESSchunk& chunk = chunks[c];
        Mesh mesh{reinterpret_cast<const Vec2*>(vertices + 2 * chunk.vertexStart),
                  colors,
                  nullptr,
                  elements + 3 * chunk.elementStart,
                  uint32_t(chunk.vertexCount),
                  uint32_t(3 * chunk.elementCount)};
        if (mesh.numVertices != 0) cb.callback(cb.user, &mesh);
    }
}

// The fringe strip outside one outline of the filled region. Outlines run
// with the region on their left, so right-hand normals point out of it.
class OutlineFringe {
public:
    OutlineFringe(Stroker* s, uint32_t color, uint32_t cap, FlushCallback cb)
        : s_(s), cb_(cb), solid_(color), clear_(transparent(color)), cap_(cap) {
        f_ = s->fringeWidth;
        invFringeSq_ = f_ > 0.0f ? 1.0f / (f_ * f_) : 0.0f;
    }

    void contour(const Vec2* p, uint32_t n) {
        if (n == 0) return;
        split_ = false;
        walkClosed(*this, p, n);
        // The edge back to point 0 ends on its pair; after a flush that pair
        // is in an earlier mesh and is appended again.
        ensureRoom(s_, 2, 6, false);
        if (split_) {
            first_ = {addVertex(s_, firstPositions_[0], solid_), addVertex(s_, firstPositions_[1], clear_)};
        }
        quadTo(first_);
    }

    void finish() { deliver(s_, cb_, true, false); }

private:
    struct Pair {
        uint32_t inner;
        uint32_t outer;
    };

    template <typename S>
    friend float strk::walkClosed(S&, const Vec2*, uint32_t);

    void flush(bool firstOfContour) {
        const Vec2 inner = s_->positions[start_.inner];
        const Vec2 outer = s_->positions[start_.outer];
        deliver(s_, cb_, true, false);
        if (firstOfContour) return;
        ensureRoom(s_, 2, 0, false);
        start_ = {addVertex(s_, inner, solid_), addVertex(s_, outer, clear_)};
        split_ = true;
    }

    void quadTo(Pair end) {
        addTriangle(s_, start_.inner, start_.outer, end.outer);
        addTriangle(s_, start_.inner, end.outer, end.inner);
    }

    // The fringe at p between the edge from the previous point (direction
    // a) and the next one (b). Returns the pair the incoming edge ends on.
    Pair join(Vec2, Vec2 p, Vec2 a, float inLenSq, Vec2 b, float outLenSq, bool first) {
        if (s_->numVertices + kFringeReserve > cap_) flush(first);
        ensureRoom(s_, kFringeReserve, 12, false);
        const Vec2 ra{a.y, -a.x}, rb{b.y, -b.x};
        float meanSq;
        const Vec2 n = miterVector(ra, rb, meanSq);
        Pair end, start;
        if (cross(a, b) >= 0.0f) {
            // A corner of the region: a miter unless it would reach too far.
            if (3.0f * meanSq >= 1.0f) {
                const uint32_t c = addVertex(s_, p, solid_);
                end = start = {c, addVertex(s_, p + n * f_, clear_)};
            } else {
                const uint32_t c = addVertex(s_, p, solid_);
                const uint32_t o0 = addVertex(s_, p + ra * f_, clear_);
                const uint32_t o1 = addVertex(s_, p + rb * f_, clear_);
                addTriangle(s_, c, o0, o1);
                end = {c, o0};
                start = {c, o1};
            }
        } else {
            // A reflex corner: the fringe folds inwards, so it may only miter
            // when both edges reach the miter point.
            const float shorterSq = inLenSq < outLenSq ? inLenSq : outLenSq;
            if (meanSq * (1.0f + shorterSq * invFringeSq_) >= 1.0f) {
                const uint32_t m = addVertex(s_, p + n * f_, clear_);
                end = start = {addVertex(s_, p, solid_), m};
            } else {
                const uint32_t o0 = addVertex(s_, p + ra * f_, clear_);
                const uint32_t c = addVertex(s_, p, solid_);
                const uint32_t o1 = addVertex(s_, p - ra * f_, clear_);
                end = {c, o0};
                start = {c, o1};
            }
        }
        if (!first) quadTo(end);
        start_ = start;
        return end;
    }

    void firstJoined(Pair end) {
        first_ = end;
        firstPositions_[0] = s_->positions[end.inner];
        firstPositions_[1] = s_->positions[end.outer];
    }

    Stroker* s_;
    FlushCallback cb_;
    uint32_t solid_;
    uint32_t clear_;
    uint32_t cap_;
    float f_ = 0.0f;
    float invFringeSq_ = 0.0f;
    Pair start_{};
    Pair first_{};
    Vec2 firstPositions_[2] = {};
    bool split_ = false;
};

} // namespace

void* libtess2Alloc(void* arena, unsigned size) {
    auto* a = static_cast<StrokerScratch*>(arena);
    const uint64_t offset = (uint64_t(a->used) + 15u) & ~uint64_t(15u);
    if (offset + size > a->capacity) return nullptr;
    a->used = uint32_t(offset + size);
    return a->base + offset;
}

void libtess2Free(void*, void*) {}

bool strokerConcaveFillBegin(Stroker* s) {
    ++s->concaveFills;
    if (s->tess != nullptr) {
        tessDeleteTess(s->tess);
        s->tess = nullptr;
    }
    if (s->scratch.base == nullptr) {
        s->scratch.base = static_cast<uint8_t*>(memAlloc(s->allocator, kScratchBytes, 16));
        if (s->scratch.base == nullptr) return false;
        s->scratch.capacity = kScratchBytes;
    }
    s->scratch.used = 0;
    TESSalloc alloc{};
    alloc.memalloc = libtess2Alloc;
    alloc.memfree = libtess2Free;
    alloc.userData = &s->scratch;
    alloc.meshEdgeBucketSize = 16;
    alloc.meshVertexBucketSize = 16;
    alloc.meshFaceBucketSize = 16;
    alloc.dictNodeBucketSize = 16;
    alloc.regionBucketSize = 16;
    alloc.extraVertices = 256;
    s->tess = tessNewTess(&alloc);
    if (s->tess == nullptr) return false;
    tessSetVertexCap(s->tess, int(s->vertexCap));
    return true;
}

void strokerConcaveFillAddContour(Stroker* s, const float* points, uint32_t numPoints) {
    if (s->tess == nullptr || numPoints == 0) return;
    tessAddContour(s->tess, 2, points, 8, int(numPoints < 0x7FFFFFFFu ? numPoints : 0x7FFFFFFFu));
}

bool strokerConcaveFillEnd(Stroker* s, FillRule rule, FlushCallback cb) {
    if (s->tess == nullptr) return false;
    if (!tessTesselate(s->tess, windingRule(rule), TESS_POLYGONS, 3, 2, nullptr)) return false;
    deliverChunks(s->tess, nullptr, cb);
    return true;
}

bool strokerConcaveFillEndAA(Stroker* s, uint32_t color, FillRule rule, FlushCallback cb) {
    TESStesselator* tess = s->tess;
    if (tess == nullptr || !usableValue(s->fringeWidth)) return false;
    static constexpr TESSreal kUp[3] = {0.0f, 0.0f, 1.0f};
    resetCounts(s);
    if (!tessTesselate(tess, windingRule(rule), TESS_BOUNDARY_CONTOURS, 1, 2, kUp)) return false;

    const auto* outline = reinterpret_cast<const Vec2*>(tessGetVertices(tess));
    const TESSindex* loops = tessGetElements(tess);
    OutlineFringe fringe(s, color, s->vertexCap > 16 ? s->vertexCap : 16, cb);
    for (int l = 0; l < tessGetElementCount(tess); ++l) {
        const Vec2* points = outline + loops[2 * l];
        const uint32_t count = loops[2 * l + 1];
        fringe.contour(points, count);
        if (count != 0) tessAddContour(tess, 2, points, 8, int(count));
    }
    fringe.finish();

    if (!tessTesselate(tess, windingRule(rule), TESS_POLYGONS, 3, 2, kUp)) return false;
    uint32_t largest = 0;
    for (int c = 0; c < tessGetChunkCount(tess); ++c) {
        const uint32_t n = uint32_t(tessGetChunks(tess)[c].vertexCount);
        largest = n > largest ? n : largest;
    }
    ensureRoom(s, largest, 0, false);
    vgutil::memset32(s->colors, largest, &color);
    deliverChunks(tess, s->colors, cb);
    resetCounts(s);
    return true;
}

} // namespace vg
