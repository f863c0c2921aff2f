#pragma once

#include "qk/container/link_list.h"
#include "zr/object/typed_object.h"
#include "zradevice/audio_stream_status.h"
#include "zradevice/buffer_view.h"

namespace zr {

class AudioListenerRegistry;

// Base of in-place processors of an audio stream's output; `onAudioData`
// runs on the audio thread and sees the previous processors' result.
class AudioProcessor : public TypedObject, public qk::Link {
    ZR_TYPED_OBJECT(AudioProcessor, TypedObject)

public:
    AudioProcessor() = default;
    ~AudioProcessor() override;

    virtual void onAudioData(BufferView<float>& block, double streamTime, AudioStreamStatus status) = 0;
    virtual void onAudioStart(int sampleRate, int numChannels) = 0;
    virtual void onAudioStop() = 0;
    virtual void onAudioError(AudioErrorType error) = 0;

    void removeFromManager();
    // True while the destructor unregisters: the derived part is gone, so
    // the registry must not call the stop callback any more.
    bool isBeingDestroyed() const { return beingDestroyed; }

    AudioListenerRegistry* registry = nullptr;

private:
    bool beingDestroyed = false;
};

} // namespace zr
