#include "zr/runtime/render_stats.h"

#include "vg/vg_context.h"
#include "zr/runtime/frame_rate.h"

namespace zr {

void RenderStats::publish(const FrameRate& rate, const ::vg::Stats* renderer) {
    if (renderer == nullptr) {
        *this = RenderStats();
        framesPerSecond = float(rate.fps());
        return;
    }
    framesPerSecond = float(rate.fps());
    commandListBytes = renderer->cmdListBytes;
    commandListUsedBytes = renderer->cmdListUsedBytes;
    vertexPoolBytes = renderer->vertexPoolBytes;
    vertexUsedBytes = renderer->vertexUploadBytes;
    indexBufferBytes = renderer->indexBufferBytes;
    indexUsedBytes = renderer->indexUploadBytes;
    drawCalls = renderer->drawCommands;
    triangles = renderer->triangles;
}

} // namespace zr
