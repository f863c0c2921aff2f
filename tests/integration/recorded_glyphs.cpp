/*
 * Decodes the command buffer of a viewport's draw list into glyph runs, then filters or joins
 * them. One recursive walk appends to a single output vector and shares one stack of marks across
 * nested lists, so a run inside a submitted list also carries the marks open where that list was
 * submitted. The other two functions work on copies of the finished runs and keep their order.
 */
#include "recorded_glyphs.h"

#include "vg/command_list.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cstring>

namespace e2e {

namespace {

void walk(vg::Context* ctx, vg::CommandListHandle handle, std::vector<uint64_t>& marks, std::vector<RecordedRun>& out,
          int depth) {
    // Each command is a header, its type at byte 0 and its payload size at byte 4, followed by the
    // payload.
    const vg::CommandList* list = vg::getCommandList(ctx, handle);
    // A list submitting itself, directly or not, would never end.
    if (list == nullptr || depth > 64) return;
    uint32_t offset = 0;
    while (offset + vg::kCommandHeaderSize <= list->commandBufferPos) {
        const uint8_t* header = list->commandBuffer + offset;
        const uint8_t* payload = header + vg::kCommandHeaderSize;
        switch (vg::CommandType(vg::getAt<uint32_t>(header, 0))) {
        case vg::CommandType::BeginMark: marks.push_back(vg::getAt<uint64_t>(payload, 0)); break;
        case vg::CommandType::EndMark:
            // An end without a begin is ignored, since popping an empty vector is undefined.
            if (!marks.empty()) marks.pop_back();
            break;
        case vg::CommandType::SubmitCommandList:
            walk(ctx, vg::getAt<uint16_t>(payload, 0), marks, out, depth + 1);
            break;
        case vg::CommandType::PosText: {
            RecordedRun run;
            run.font = vg::getAt<zr::Font*>(payload, 0);
            run.x = vg::getAt<float>(payload, 8);
            run.y = vg::getAt<float>(payload, 12);
            const uint32_t at = vg::getAt<uint32_t>(payload, 20), count = vg::getAt<uint32_t>(payload, 24);
            run.glyphs.resize(count);
            if (count != 0) std::memcpy(run.glyphs.data(), list->glyphBuffer + at, count * sizeof(zr::PositionedGlyph));
            run.marks = marks;
            out.push_back(std::move(run));
            break;
        }
        default: break;
        }
        // Stepping by the recorded size also passes over command types the switch doesn't handle.
        offset += vg::kCommandHeaderSize + vg::getAt<uint32_t>(header, 4);
    }
}

} // namespace

std::vector<RecordedRun> recordedGlyphRuns(vg::Context* vgContext, zr::Context& context, const zr::Viewport& viewport) {
    std::vector<RecordedRun> out;
    if (!context.drawLists.isLive(viewport.drawList)) return out;
    std::vector<uint64_t> marks;
    walk(vgContext, context.drawLists.list(viewport.drawList)->commandList, marks, out, 0);
    return out;
}

std::vector<RecordedRun> runsDrawnBy(const std::vector<RecordedRun>& runs, const zr::ZRWidget& widget) {
    const uint64_t id = widget.markId();
    std::vector<RecordedRun> out;
    for (const RecordedRun& run : runs)
        if (std::find(run.marks.begin(), run.marks.end(), id) != run.marks.end()) out.push_back(run);
    return out;
}

std::vector<RecordedRun> joinedLines(const std::vector<RecordedRun>& runs) {
    std::vector<RecordedRun> out;
    for (const RecordedRun& run : runs) {
        RecordedRun* last = out.empty() ? nullptr : &out.back();
        if (last == nullptr || last->font != run.font || last->y != run.y || last->marks != run.marks) {
            out.push_back(run);
            continue;
        }
        for (zr::PositionedGlyph g : run.glyphs) {
            // Rebases the glyph on the first run's origin: with origins 10 and 40, a glyph at 5
            // moves to 35, and 10 + 35 equals 40 + 5.
            g.x += run.x - last->x;
            last->glyphs.push_back(g);
        }
    }
    return out;
}

} // namespace e2e
