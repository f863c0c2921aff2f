/*
 * Transforms a path's vertices and hands its subpaths to the stroker, whose meshes return through
 * flushToSink to the caller's sink. tessBeginPath starts a path, which is then built through
 * tessPath before the fill and stroke calls. Those calls share one transformed copy of the
 * vertices, kept until the next tessBeginPath.
 */
#include "vg/vg_tessellator.h"

#include "vg/vg_types.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <new>

namespace vg {

namespace {

constexpr float kMaxStrokeWidth = 1000.0f;

// A FixedWidth stroke is taken as given, neither scaled nor clamped. Otherwise, at scale 2, a
// width of 3 becomes 6 and one of 600 stops at 1000.
float strokeWidth(const TessState& state, float width, uint32_t strokeFlags) {
    if (strokeFlags & StrokeFlags::FixedWidth) return width;
    return std::clamp(width * state.scale, 0.0f, kMaxStrokeWidth);
}

const float* transformPath(Tessellator* tess, const TessState& state) {
    // Only tessBeginPath clears the flag. Points added or a transform changed after the first fill
    // or stroke therefore have no effect on later ones of the same path.
    if (!tess->xformValid) {
        const uint32_t n = pathGetNumVertices(tess->path);
        if (n > tess->xformCapacity) {
            float* grown = arrayRealloc<float>(tess->allocator, tess->xformVertices, size_t(n) * 2);
            // Pointer and capacity change only once the growth has succeeded. On failure the
            // callers draw nothing and the next call tries again.
            if (grown == nullptr) return nullptr;
            tess->xformVertices = grown;
            tess->xformCapacity = n;
        }
        vgutil::batchTransformPositions(pathGetVertices(tess->path), n, tess->xformVertices, state.transform);
        tess->xformValid = true;
    }
    return tess->xformVertices;
}

} // namespace

Tessellator* createTessellator(vgu::AllocatorI* allocator, uint32_t vertexCap) {
    void* memory = memAlloc(allocator, sizeof(Tessellator), alignof(Tessellator));
    if (memory == nullptr) return nullptr;
    // Built in place in allocator memory, so it has to be released through destroyTessellator, not
    // delete.
    auto* tess = new (memory) Tessellator();
    tess->allocator = allocator;
    tess->path = createPath(allocator);
    tess->stroker = createStroker(allocator, vertexCap);
    return tess;
}

void destroyTessellator(Tessellator* tess) {
    if (tess == nullptr) return;
    vgu::AllocatorI* allocator = tess->allocator;
    destroyPath(tess->path);
    destroyStroker(tess->stroker);
    memFree(allocator, tess->xformVertices, 16);
    // Freed last, because the pointers released above live inside it.
    memFree(allocator, tess, alignof(Tessellator));
}

void tessBeginPath(Tessellator* tess, float scale, float tolerance, float fringe) {
    pathReset(tess->path, scale, tolerance);
    strokerReset(tess->stroker, scale, tolerance, fringe);
    tess->fringeWidth = fringe;
    // Marks the vertices stale but keeps their buffer, so a later path that fits needs no
    // allocation.
    tess->xformValid = false;
}

uint32_t tessConcaveFills(const Tessellator* tess) {
    return strokerConcaveFills(tess->stroker);
}
uint32_t tessScratchBytes(const Tessellator* tess) {
    return strokerScratchBytes(tess->stroker);
}
void tessReleaseScratch(Tessellator* tess) {
    strokerReleaseScratch(tess->stroker);
}

// The concave route collects all contours into one fill, so the fill rule acts on them together;
// the convex route fills each subpath by itself. Contours of fewer than three points enclose no
// area and are skipped.
void tessFillPath(Tessellator* tess, const TessState& state, uint32_t fillFlags, bool antiAliased, uint32_t color,
                  bool flatPaint, const MeshSink& sink) {
    const float* vertices = transformPath(tess, state);
    if (vertices == nullptr) return;
    // Lives on this call's stack, so flush must not be used after the function returns.
    SinkContext context{sink, antiAliased, color};
    const FlushCallback flush{&context, flushToSink};
    const SubPath* subPaths = pathGetSubPaths(tess->path);
    const uint32_t numSubPaths = pathGetNumSubPaths(tess->path);
    Stroker* stroker = tess->stroker;
    if (fillFlags & FillFlags::Concave) {
        strokerConcaveFillBegin(stroker);
        for (uint32_t i = 0; i < numSubPaths; ++i) {
            if (subPaths[i].count >= 3)
                strokerConcaveFillAddContour(stroker, vertices + 2 * size_t(subPaths[i].first), subPaths[i].count);
        }
        const auto rule = static_cast<FillRule>(FillFlags::ruleOf(fillFlags));
        if (antiAliased) {
            strokerConcaveFillEndAA(stroker, color, rule, flush);
        } else {
            // Takes no colour: flushToSink sends the one in context for the whole mesh.
            strokerConcaveFillEnd(stroker, rule, flush);
        }
        return;
    }
    // This field outlives the call, so it is written for both values of flatPaint.
    stroker->stripInterior = flatPaint;
    for (uint32_t i = 0; i < numSubPaths; ++i) {
        if (subPaths[i].count < 3) continue;
        const float* points = vertices + 2 * size_t(subPaths[i].first);
        if (antiAliased) {
            strokerConvexFillAA(stroker, points, subPaths[i].count, color, flush);
        } else {
            strokerConvexFill(stroker, points, subPaths[i].count, flush);
        }
    }
}

// Scales alpha by the square of the width once it is no wider than the fringe: with a fringe of 1,
// width 0.5 and alpha 200 give 200 * 0.25 = 50. tessStrokePath doesn't call this, so its caller
// has to pass the adjusted colour.
uint32_t tessStrokeColor(const Tessellator* tess, const TessState& state, float width, uint32_t strokeFlags,
                         uint32_t color) {
    const float w = strokeWidth(state, width, strokeFlags);
    if (w > tess->fringeWidth) return color;
    // The floor matters for FixedWidth strokes, which may be negative: squaring -1 would otherwise
    // give full coverage.
    const float coverage = std::max(std::min(w, tess->fringeWidth), 0.0f);
    // Below device ratio 1 the fringe is wider than a pixel; coverage
    // above 1 is still full coverage.
    const float alpha = std::min(float(alphaOf(color)) * coverage * coverage, 255.0f);
    return withAlpha(color, static_cast<uint32_t>(alpha));
}

void tessStrokePath(Tessellator* tess, const TessState& state, float width, uint32_t strokeFlags, bool antiAliased,
                    uint32_t color, const DashParameters* dash, const MeshSink& sink) {
    const float w = strokeWidth(state, width, strokeFlags);
    const float* vertices = transformPath(tess, state);
    if (vertices == nullptr) return;
    SinkContext context{sink, antiAliased, color};
    const FlushCallback flush{&context, flushToSink};
    // Flags of binary 0110 hold join 2 in the low bits and cap 1 above them.
    const auto cap = static_cast<LineCap>((strokeFlags & StrokeFlags::CapMask) >> StrokeFlags::CapShift);
    const auto join = static_cast<LineJoin>(strokeFlags & StrokeFlags::JoinMask);
    // Only the presence of dash counts here; its values are not read.
    const bool dashed = dash != nullptr;
    const SubPath* subPaths = pathGetSubPaths(tess->path);
    const uint32_t numSubPaths = pathGetNumSubPaths(tess->path);
    for (uint32_t i = 0; i < numSubPaths; ++i) {
        const SubPath& sub = subPaths[i];
        // A lone point has no length, so it can only show through caps that extend beyond it.
        if (sub.count == 0 || (sub.count == 1 && cap == LineCap::Butt)) continue;
        const float* points = vertices + 2 * size_t(sub.first);
        if (antiAliased && w > tess->fringeWidth) {
            strokerPolylineStrokeAA(tess->stroker, points, sub.count, sub.closed, color, w, cap, join,
                                    state.miterLimit, dashed, flush);
        } else if (antiAliased) {
            // No width is passed, so the thinness shows only through the alpha of color.
            strokerPolylineStrokeAAThin(tess->stroker, points, sub.count, sub.closed, color, cap, join,
                                        state.miterLimit, dashed, flush);
        } else {
            // Without anti-aliasing, a thin line is widened to the fringe.
            strokerPolylineStroke(tess->stroker, points, sub.count, sub.closed, std::max(w, tess->fringeWidth), cap,
                                  join, state.miterLimit, dashed, flush);
        }
    }
}

void flushToSink(void* user, Mesh* mesh) {
    // An empty mesh is dropped here, before its first position is dereferenced.
    if (mesh->numVertices == 0) return;
    const auto* context = static_cast<const SinkContext*>(user);
    // Anything but an anti-aliased mesh with its own colours goes out with a single colour and a
    // count of 1.
    const bool perVertex = context->perVertexColors && mesh->colors != nullptr;
    const uint32_t* colors = perVertex ? mesh->colors : &context->color;
    context->sink.callback(context->sink.user, &mesh->positions[0].x, mesh->numVertices, colors,
                           perVertex ? mesh->numVertices : 1, mesh->indices, mesh->numIndices, mesh->distances);
}

} // namespace vg
