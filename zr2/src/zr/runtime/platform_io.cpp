#include "zr/runtime/platform_io.h"

#include "zr/platform/renderer_i.h"

namespace zr {

void PlatformIO::applyRendererCaps(const RendererI* renderer, uint32_t requiredViewportCaps) {
    const uint32_t caps = renderer != nullptr ? renderer->getCapabilities() : 0;
    platformWindowsAllowed = (caps & requiredViewportCaps) == requiredViewportCaps;
}

void PlatformIO::reset() {
    platformWindowsAllowed = true;
    immediateFrames = 0;
}

} // namespace zr
