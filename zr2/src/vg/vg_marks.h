#pragma once

#include "vg/vg_types.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Marks name stretches of a viewport's drawing after who drew them (a
// widget, say). While replay flattens a frame they learn what they drew:
// the box their vertices cover on the canvas (their own drawing, and with
// every mark nested inside), a hash of their own drawing (the state they
// began in, their commands, their vertices) and the mark they lie in.
// A back end that keeps its target from frame to frame compares these with
// the last frame's (DamageTracker) to draw only what changed. Drawing thread
// only.

namespace vg {

struct Context;

// An axis-aligned box on the canvas, in canvas pixels; empty until a point
// is added.
struct MarkBox {
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};

    bool empty() const { return lo[0] > hi[0] || lo[1] > hi[1]; }
    void add(float x, float y);
    void add(const MarkBox& other);
    bool operator==(const MarkBox& o) const;
};

namespace MarkFlags {
// The one who drew it says its drawing changed since it last drew.
constexpr uint8_t Changed = 1;
// Begun inside an off-screen layer: the boxes are in the layer's space.
constexpr uint8_t InLayer = 2;
// Its own drawing samples pictures whose pixels may change under the same
// handle without the context knowing (a render target's).
constexpr uint8_t SamplesImages = 4;
} // namespace MarkFlags

constexpr uint32_t kNoMark = 0xFFFFFFFFu;

struct MarkRecord {
    uint64_t id = 0;
    uint32_t stamp = 0;        // when the stretch was recorded
    uint32_t parent = kNoMark; // the record it lies in
    uint8_t flags = 0;
    // The parent's drawing when this one began: where it lies among what
    // the parent draws itself.
    uint64_t place = 0;
    uint64_t drawing = 0; // hash of its own drawing
    MarkBox own;
    MarkBox all;
};

// The marks of the viewport being flattened; reset with it.
struct MarkState {
    std::vector<MarkRecord> records;
    std::vector<uint32_t> open; // indices into records, innermost last
    // Vertices before this point belong to a box already.
    uint32_t buffer = 0;
    uint32_t vertex = 0;
    // What was drawn outside every mark.
    MarkBox unmarked;
    // The viewport is being ended: its last draws go to the back end now.
    // Draws handed over before (a full glyph atlas makes room mid-frame)
    // come with marks still to follow.
    bool complete = false;
};

// Opens and closes a mark where replay stands; a close without an open mark
// does nothing.
void beginMark(Context* ctx, uint64_t id, uint32_t stamp, uint8_t flags);
void endMark(Context* ctx);
// What replay performs (marks aside) joins the innermost mark's drawing:
// bytes that describe it, and whether it samples a picture.
void addToMarkDrawing(Context* ctx, const void* bytes, size_t count);
void noteMarkSamplesImages(Context* ctx);
// A draw of the innermost mark samples `image`: a picture the context
// uploads itself joins the drawing by its serial, any other sets
// SamplesImages. The shared atlas names its pictures in the commands.
void noteMarkSamples(Context* ctx, ImageHandle image);
// Gives the vertices drawn since the last mark event to their mark and
// closes marks left open; the records are complete after it.
void finishMarks(Context* ctx);
void resetMarks(Context* ctx);

} // namespace vg
