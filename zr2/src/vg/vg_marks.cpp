/*
 * Hands the vertices that replay writes to nested marks and hashes what a mark draws itself. A
 * cursor in MarkState (buffer, vertex) remembers how far vertices have been handed out; sweep
 * gives those after it to the innermost open mark and moves it on. Opening and closing a mark
 * therefore sweep before they touch the open stack, or vertices would land in the wrong mark.
 * Command bytes and image serials join the same hash between sweeps.
 */
#include "vg/vg_marks.h"

#include "qk/hash/mix64.h"
#include "vg/vg_context.h"

#include <algorithm>
#include <cstring>

namespace vg {

void MarkBox::add(float x, float y) {
    lo[0] = std::min(lo[0], x);
    lo[1] = std::min(lo[1], y);
    hi[0] = std::max(hi[0], x);
    hi[1] = std::max(hi[1], y);
}

void MarkBox::add(const MarkBox& other) {
    // An empty box holds the extreme float values as corners; adding those as points would stretch
    // this box over the whole plane.
    if (other.empty()) return;
    add(other.lo[0], other.lo[1]);
    add(other.hi[0], other.hi[1]);
}

bool MarkBox::operator==(const MarkBox& o) const {
    // Empty boxes are equal whatever their corners hold.
    if (empty() || o.empty()) return empty() == o.empty();
    return lo[0] == o.lo[0] && lo[1] == o.lo[1] && hi[0] == o.hi[0] && hi[1] == o.hi[1];
}

namespace {

uint64_t mixIn(uint64_t hash, uint64_t word) {
    return qk::mix64(hash ^ word) + 0x9E3779B97F4A7C15ull;
}

uint64_t mixBytes(uint64_t hash, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (; bytes >= 8; p += 8, bytes -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = mixIn(hash, word);
    }
    // The 0 to 7 bytes left over share a last word with their count in its top byte, so {1, 2} and
    // {1, 2, 0} hash differently. The word is mixed in even when nothing is left over.
    uint64_t tail = 0;
    std::memcpy(&tail, p, bytes);
    return mixIn(hash, tail ^ (uint64_t(bytes) << 56));
}

// The mark whose drawing replay adds to now; null outside every mark.
MarkRecord* current(Context* ctx) {
    MarkState& m = ctx->marks;
    // Points into records, so it must not be kept across the push_back in beginMark.
    return m.open.empty() ? nullptr : &m.records[m.open.back()];
}

// Adds the vertices written since the last event to the current mark (box
// and drawing), or to the unmarked box.
void sweep(Context* ctx) {
    MarkState& m = ctx->marks;
    // Without buffers the cursor stays put, and the subtraction below cannot wrap.
    if (ctx->numVertexBuffers == 0) return;
    MarkRecord* record = current(ctx);
    MarkBox& box = record != nullptr ? record->own : m.unmarked;
    const uint32_t lastBuffer = ctx->numVertexBuffers - 1;
    for (uint32_t b = std::min(m.buffer, lastBuffer); b <= lastBuffer; ++b) {
        const VertexBuffer& vb = ctx->vertexBuffers[b];
        // The cursor's vertex counts only in the cursor's own buffer; later ones are taken from 0.
        // With the cursor at buffer 1, vertex 40, and buffer 2 the last, this takes buffer 1 from
        // vertex 40 on and the whole of buffer 2.
        const uint32_t first = b == m.buffer ? std::min(m.vertex, vb.numVertices) : 0;
        const uint32_t count = vb.numVertices - first;
        if (vb.positions == nullptr || count == 0) continue;
        for (uint32_t v = first; v < vb.numVertices; ++v)
            box.add(vb.positions[2 * v], vb.positions[2 * v + 1]);
        if (record == nullptr) continue;
        // Not the texture coordinates: an atlas moves its pictures around
        // without changing them, and the commands name the pictures.
        record->drawing = mixBytes(record->drawing, vb.positions + 2 * first, size_t(count) * 8);
        if (vb.colors != nullptr)
            record->drawing = mixBytes(record->drawing, vb.colors + first, size_t(count) * 4);
    }
    // A second sweep with nothing drawn in between finds a count of 0 and changes nothing.
    m.buffer = lastBuffer;
    m.vertex = ctx->vertexBuffers[lastBuffer].numVertices;
}

// The state a mark begins in, which its drawing inherits.
uint64_t stateHash(const Context* ctx) {
    const State& s = ctx->state();
    uint64_t h = mixBytes(0, s.transform, sizeof(s.transform));
    h = mixBytes(h, s.scissor, sizeof(s.scissor));
    const float values[2] = {s.globalAlpha, s.miterLimit};
    h = mixBytes(h, values, sizeof(values));
    const uint32_t words[7] = {s.imageFlags,
                               uint32_t(s.compositeOp.srcRGB),
                               uint32_t(s.compositeOp.dstRGB),
                               uint32_t(s.compositeOp.srcAlpha),
                               uint32_t(s.compositeOp.dstAlpha),
                               s.compositeOp.flags,
                               uint32_t(ctx->clip.clipRule) << 24 ^ ctx->clip.clipCount};
    h = mixBytes(h, words, sizeof(words));
    // The index is 1-based, with 0 for no clip, hence the r - 1 below.
    const uint32_t r = ctx->currentRoundedRectClip;
    if (r != 0 && r <= ctx->numRoundedRectClips)
        h = mixBytes(h, &ctx->roundedRectClips[r - 1], sizeof(RoundedRectClip));
    return h;
}

bool insideLayer(const Context* ctx) {
    for (uint32_t i = 0; i < ctx->numLayerScopes; ++i)
        if (ctx->layerScopes[i].direct == 0) return true;
    return false;
}

} // namespace

void beginMark(Context* ctx, uint64_t id, uint32_t stamp, uint8_t flags) {
    MarkState& m = ctx->marks;
    sweep(ctx);
    MarkRecord record;
    record.parent = m.open.empty() ? kNoMark : m.open.back();
    // Read after the sweep, so it covers what the parent drew before this point, and before the
    // push, while the parent is still innermost.
    if (const MarkRecord* parent = current(ctx)) record.place = parent->drawing;
    record.id = id;
    record.stamp = stamp;
    // Callers can set Changed only: flags of 7 are stored as 1, and the other two bits are worked
    // out here.
    record.flags = uint8_t(flags & MarkFlags::Changed);
    if (insideLayer(ctx)) record.flags |= MarkFlags::InLayer;
    record.drawing = stateHash(ctx);
    m.open.push_back(uint32_t(m.records.size()));
    m.records.push_back(record);
}

void endMark(Context* ctx) {
    MarkState& m = ctx->marks;
    if (m.open.empty()) return;
    sweep(ctx);
    MarkRecord& record = m.records[m.open.back()];
    // Nested marks closed earlier and have already added their boxes to all; the mark's own box
    // joins here, so all is final only once the mark is closed.
    record.all.add(record.own);
    const MarkBox all = record.all;
    // Popped first so that current finds the parent and not the mark just closed.
    m.open.pop_back();
    if (MarkRecord* parent = current(ctx)) parent->all.add(all);
}

// Does not sweep: the bytes enter the hash ahead of vertices still waiting for the next mark
// event.
void addToMarkDrawing(Context* ctx, const void* bytes, size_t count) {
    if (MarkRecord* record = current(ctx)) record->drawing = mixBytes(record->drawing, bytes, count);
}

void noteMarkSamplesImages(Context* ctx) {
    if (MarkRecord* record = current(ctx)) record->flags |= MarkFlags::SamplesImages;
}

void noteMarkSamples(Context* ctx, ImageHandle image) {
    MarkRecord* record = current(ctx);
    if (record == nullptr) return;
    for (const ImageHandle atlas : ctx->atlasImages)
        if (image == atlas) return;
    if (image == kInvalidImage || image >= ctx->imageTableSize || ctx->images[image].owned == 0) {
        record->flags |= MarkFlags::SamplesImages;
        return;
    }
    // Image 3 with serial 7 gives 0x0000000300000007, so a new serial changes the drawing though
    // the handle stays the same.
    const uint64_t named = uint64_t(image) << 32 | ctx->images[image].serial;
    record->drawing = mixIn(record->drawing, named);
}

void finishMarks(Context* ctx) {
    MarkState& m = ctx->marks;
    while (!m.open.empty())
        endMark(ctx);
    // No mark is open now, so what is left goes to the unmarked box.
    sweep(ctx);
}

void resetMarks(Context* ctx) {
    MarkState& m = ctx->marks;
    m.records.clear();
    m.open.clear();
    // The cursor returns to the first vertex, so this belongs with the emptying of the vertex
    // buffers.
    m.buffer = 0;
    m.vertex = 0;
    m.unmarked = MarkBox();
    m.complete = false;
}

} // namespace vg
