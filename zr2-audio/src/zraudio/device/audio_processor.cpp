/*
 * Destruction marks the processor first, then unregisters it, so the registry skips its stop
 * callback.
 */
#include "zraudio/device/audio_processor.h"

#include "zraudio/device/audio_listener_registry.h"

namespace zr {

AudioProcessor::~AudioProcessor() {
    beingDestroyed = true;
    removeFromManager();
}

void AudioProcessor::removeFromManager() {
    if (registry != nullptr) registry->removeProcessor(this);
}

} // namespace zr
