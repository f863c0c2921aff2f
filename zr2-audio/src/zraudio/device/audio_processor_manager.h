#pragma once

#include "qk/container/link_list.h"
#include "zr/object/typed_object.h"
#include "zradevice/audio_stream_parameters.h"
#include "zradevice/audio_stream_status.h"
#include "zradevice/buffer_view.h"
#include "zraudio/device/audio_listener.h"
#include "zraudio/device/audio_listener_registry.h"
#include "zraudio/device/audio_processor.h"

#include <atomic>
#include <mutex>
#include <string>

namespace zr {

// Hands the blocks of one audio stream to input listeners, in-place
// processors and output listeners, in registration order. The audio thread
// only try-locks the mutex, so registration never blocks it; a busy mutex
// costs that block's callbacks. Members registered while a stream runs are
// started at once, members removed then are stopped at once.
class AudioProcessorManager : public TypedObject, public AudioListenerRegistry {
    ZR_TYPED_OBJECT(AudioProcessorManager, TypedObject)

public:
    AudioProcessorManager() = default;
    ~AudioProcessorManager() override;

    void addInputListener(AudioListener* listener) override;
    void addOutputListener(AudioListener* listener) override;
    void removeListener(AudioListener* listener) override;
    void removeProcessor(AudioProcessor* processor) override;
    void addProcessor(AudioProcessor* processor);

    // Stream callbacks.
    void onAudioStart(AudioStreamParameters const& streamParameters);
    void onAudioData(BufferView<float const> const& input, BufferView<float>& output, double streamTime,
                     AudioStreamStatus status);
    void onError(AudioErrorType error, std::string const& message);
    void onStop();

    bool isStarted() const { return started.load(); }

private:
    void addListener(qk::LinkList& list, AudioListener* listener, uint32_t channels);

    AudioStreamParameters parameters;
    std::mutex mutex;
    qk::LinkList inputListeners;
    qk::LinkList processors;
    qk::LinkList outputListeners;
    std::atomic<bool> started{false};
};

} // namespace zr
