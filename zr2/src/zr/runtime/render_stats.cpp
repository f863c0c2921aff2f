/*
 * Copies the frame rate and the renderer's buffer sizes, fill levels and draw counts into one
 * plain record.
 */
#include "zr/runtime/render_stats.h"

#include "vg/vg_context.h"
#include "zr/runtime/frame_rate.h"

namespace zr {

// Clears the record first, so that without a renderer no figures of an earlier frame remain beside
// the new rate.
void RenderStats::publish(const FrameRate& rate, const ::vg::Stats* renderer) {
    *this = RenderStats();
    framesPerSecond = float(rate.fps());
    if (renderer == nullptr) return;
    commandListBytes = renderer->cmdListBytes;
    commandListUsedBytes = renderer->cmdListUsedBytes;
    vertexPoolBytes = renderer->vertexPoolBytes;
    vertexUsedBytes = renderer->vertexUploadBytes;
    indexBufferBytes = renderer->indexBufferBytes;
    indexUsedBytes = renderer->indexUploadBytes;
    drawCalls = renderer->drawCommands;
    triangles = renderer->triangles;
    pixelsDrawn = renderer->pixelsDrawn;
    pixelsShown = renderer->pixelsShown;
}

} // namespace zr
