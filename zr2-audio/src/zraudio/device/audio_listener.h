#pragma once

#include "qk/container/link_list.h"
#include "zr/object/typed_object.h"
#include "zradevice/audio_stream_status.h"
#include "zradevice/buffer_view.h"

namespace zr {

class AudioListenerRegistry;

// Base of everything that observes audio blocks. Its link is its membership
// in one list of one registry; `onAudioData` runs on the audio thread.
class AudioListener : public TypedObject, public qk::Link {
    ZR_TYPED_OBJECT(AudioListener, TypedObject)

public:
    AudioListener() = default;
    ~AudioListener() override;

    virtual void onAudioData(BufferView<float const> const& block, double streamTime,
                             AudioStreamStatus status);
    virtual void onAudioStart(int sampleRate, int numChannels);
    virtual void onAudioStop();
    virtual void onAudioError(AudioErrorType error);

    void removeFromManager();
    // True while the destructor unregisters: the derived part is gone, so
    // the registry must not call the stop callback any more.
    bool isBeingDestroyed() const { return beingDestroyed; }

    AudioListenerRegistry* registry = nullptr;

private:
    bool beingDestroyed = false;
};

} // namespace zr
