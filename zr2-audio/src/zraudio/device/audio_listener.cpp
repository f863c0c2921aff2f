/*
 * The destructor unregisters the listener from its registry, if it has one, so no list keeps a
 * link to a dead object; the callbacks do nothing unless overridden.
 */
#include "zraudio/device/audio_listener.h"

#include "zraudio/device/audio_listener_registry.h"

namespace zr {

AudioListener::~AudioListener() {
    beingDestroyed = true;
    removeFromManager();
}

void AudioListener::onAudioData(BufferView<float const> const&, double, AudioStreamStatus) {}
void AudioListener::onAudioStart(int, int) {}
void AudioListener::onAudioStop() {}
void AudioListener::onAudioError(AudioErrorType) {}

void AudioListener::removeFromManager() {
    if (registry != nullptr) registry->removeListener(this);
}

} // namespace zr
