/*
 * Builds the ligature graph of a face on a worker thread and looks up ligature runs with it. A
 * request copies the font's table, a pool task builds the graph from the copy, and the main thread
 * installs it. ligatureState follows this: 0 not requested, 1 building, 2 ready, 255 none to be
 * had. Until it is 2, lookups give an empty list.
 */
#include "zr/async/event_loop.h"
#include "zr/async/thread_pool.h"
#include "zr/graphics/font/face.h"
#include "zr/graphics/font/font_ligatures.h"
#include "zr/graphics/font/glyph_jobs.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {
// The letters "GSUB" in ASCII, the OpenType glyph substitution table.
constexpr uint32_t kGsubTag = 0x47535542;
} // namespace

void Face::requestLigatures() {
    if (ligatureState != 0) return;
    std::vector<uint8_t> table;
    if (renderer == nullptr || !copyFontTable(kGsubTag, table) || table.empty()) {
        ligatureState = 255;
        return;
    }
    ligatureState = 1;
    ligatureRequestId = glyph_jobs::nextLigatureRequestId();
    Face* face = this;
    const uint32_t id = ligatureRequestId;
    // The task owns the table bytes and merely passes the face pointer on, since the face may be
    // destroyed while it runs.
    auto task = [table = std::move(table), face, id] {
        auto* built = new font::FontLigatures(table.data(), table.size(), nullptr);
        async::EventLoop::postToMainThread([face, id, built] { applyLigatureResult(face, id, built); });
        ZRSystem::wakeMsgLoop();
    };
    if (!ZRSystem::getThreadPool().enqueue(async::MoveOnlyFunction<void()>(std::move(task)))) {
        ligatureState = 255;
        return;
    }
    // The result is applied on the main thread, which is still busy here, so the face is
    // registered before takeFace asks for it.
    glyph_jobs::addFace(this);
}

void Face::applyLigatureResult(Face* face, uint32_t requestId, font::FontLigatures* ligatures) {
    std::unique_ptr<font::FontLigatures> owned(ligatures);
    // The pointer must not be followed before this check. The id tells the request from one made
    // by a later face at the same address.
    if (!glyph_jobs::takeFace(face, requestId)) return; // the face is gone; the graph goes with owned
    if (owned && !owned->graph().roots.empty()) {
        face->ligatures = std::move(owned);
        face->ligatureState = 2;
        ZRSystem::requestImmediateFrames(1);
    } else {
        face->ligatureState = 255;
    }
}

void Face::findLigatureRanges(std::string_view utf8, std::vector<LigatureRange>& out) {
    out.clear();
    if (ligatureState != 2 || !ligatures) return;
    // Reused between calls, so lookups must stay on one thread.
    static font::RangeList scratch;
    auto glyphId = [](void* context, char32_t cp) -> uint16_t {
        auto* self = static_cast<Face*>(context);
        // Only the face's own glyphs take part in its ligatures.
        const GlyphIndex gi = self->renderer->getGlyphIndex(self, uint32_t(cp));
        return glyphSlotOf(gi) == 0 ? glyphIdOf(gi) : uint16_t(0);
    };
    ligatures->findLigatureRanges(utf8, glyphId, this, scratch);
    for (const auto& [start, end] : scratch)
        out.push_back({start, end});
}

} // namespace zr
