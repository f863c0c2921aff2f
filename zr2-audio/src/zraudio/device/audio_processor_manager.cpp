/*
 * Three lists of members are kept under one mutex, and the stream's start, data, error and stop
 * calls are passed along them. A block goes to the input listeners first, then through the
 * processors, which change the output in place, and last to the output listeners, which read the
 * result. The started flag and the stored parameters let a member that joins mid-stream be told
 * the rate and channel count.
 */
#include "zraudio/device/audio_processor_manager.h"

namespace zr {

namespace {

// The next link is read after the callback returns, and callers hold the mutex, which is not
// recursive; a callback must therefore not add or remove members of this manager.
template <typename T, typename F> void forEach(qk::LinkList const& list, F&& function) {
    for (qk::Link* link = list.getHead(); link != nullptr; link = link->getNext())
        function(static_cast<T*>(link));
}

// Clearing the pointer back matters for members that outlive the manager: their destructors would
// otherwise call into a dead registry.
template <typename T> void detachAll(qk::LinkList& list) {
    while (qk::Link* link = list.getHead()) {
        list.remove(link);
        static_cast<T*>(link)->registry = nullptr;
    }
}

} // namespace

AudioProcessorManager::~AudioProcessorManager() {
    std::lock_guard lock(mutex);
    detachAll<AudioListener>(inputListeners);
    detachAll<AudioProcessor>(processors);
    detachAll<AudioListener>(outputListeners);
}

void AudioProcessorManager::addListener(qk::LinkList& list, AudioListener* listener, uint32_t channels) {
    // A listener already linked in some list, here or in another manager, is left alone, so a
    // repeated add gives no second start call.
    if (listener == nullptr || listener->getList() != nullptr) return;
    list.addLast(listener);
    listener->registry = this;
    if (started.load()) listener->onAudioStart(int(parameters.sampleRate), int(channels));
}

void AudioProcessorManager::addInputListener(AudioListener* listener) {
    std::lock_guard lock(mutex);
    addListener(inputListeners, listener, parameters.inputChannels);
}

void AudioProcessorManager::addOutputListener(AudioListener* listener) {
    std::lock_guard lock(mutex);
    addListener(outputListeners, listener, parameters.outputChannels);
}

void AudioProcessorManager::addProcessor(AudioProcessor* processor) {
    std::lock_guard lock(mutex);
    if (processor == nullptr || processor->getList() != nullptr) return;
    processors.addLast(processor);
    processor->registry = this;
    if (started.load()) processor->onAudioStart(int(parameters.sampleRate), int(parameters.outputChannels));
}

void AudioProcessorManager::removeListener(AudioListener* listener) {
    std::lock_guard lock(mutex);
    if (listener == nullptr) return;
    qk::LinkList* list = listener->getList();
    // The list it is in tells which side it is on; a listener in neither, such as one already
    // removed, is ignored.
    if (list != &inputListeners && list != &outputListeners) return;
    list->remove(listener);
    listener->registry = nullptr;
    if (started.load() && !listener->isBeingDestroyed()) listener->onAudioStop();
}

void AudioProcessorManager::removeProcessor(AudioProcessor* processor) {
    std::lock_guard lock(mutex);
    if (processor == nullptr || processor->getList() != &processors) return;
    processors.remove(processor);
    processor->registry = nullptr;
    if (started.load() && !processor->isBeingDestroyed()) processor->onAudioStop();
}

void AudioProcessorManager::onAudioStart(AudioStreamParameters const& streamParameters) {
    std::lock_guard lock(mutex);
    // Stored even when a side has no channels, for members added later. With 2 inputs and 0
    // outputs only the input listeners are started below.
    parameters = streamParameters;
    started.store(true);
    int const rate = int(parameters.sampleRate);
    if (parameters.inputChannels > 0)
        forEach<AudioListener>(
            inputListeners, [&](AudioListener* l) { l->onAudioStart(rate, int(parameters.inputChannels)); });
    if (parameters.outputChannels == 0) return;
    int const outputs = int(parameters.outputChannels);
    forEach<AudioProcessor>(processors, [&](AudioProcessor* p) { p->onAudioStart(rate, outputs); });
    forEach<AudioListener>(outputListeners, [&](AudioListener* l) { l->onAudioStart(rate, outputs); });
}

void AudioProcessorManager::onAudioData(BufferView<float const> const& input, BufferView<float>& output,
                                        double streamTime, AudioStreamStatus status) {
    std::unique_lock lock(mutex, std::try_to_lock);
    // Without the lock the output stays as it came in, unprocessed for this block, rather than
    // making the audio thread wait.
    if (!lock.owns_lock()) return;
    if (input.numChannels > 0)
        forEach<AudioListener>(inputListeners,
                               [&](AudioListener* l) { l->onAudioData(input, streamTime, status); });
    if (output.numChannels == 0) return;
    forEach<AudioProcessor>(processors,
                            [&](AudioProcessor* p) { p->onAudioData(output, streamTime, status); });
    BufferView<float const> const finished = output.asConst();
    forEach<AudioListener>(outputListeners,
                           [&](AudioListener* l) { l->onAudioData(finished, streamTime, status); });
}

void AudioProcessorManager::onError(AudioErrorType error, std::string const&) {
    std::lock_guard lock(mutex);
    forEach<AudioListener>(inputListeners, [&](AudioListener* l) { l->onAudioError(error); });
    forEach<AudioProcessor>(processors, [&](AudioProcessor* p) { p->onAudioError(error); });
    forEach<AudioListener>(outputListeners, [&](AudioListener* l) { l->onAudioError(error); });
}

void AudioProcessorManager::onStop() {
    std::lock_guard lock(mutex);
    // The exchange lets one stop through per start, so a repeated stop, or one with no start
    // before it, notifies nobody.
    if (!started.exchange(false)) return;
    forEach<AudioListener>(inputListeners, [](AudioListener* l) { l->onAudioStop(); });
    forEach<AudioProcessor>(processors, [](AudioProcessor* p) { p->onAudioStop(); });
    forEach<AudioListener>(outputListeners, [](AudioListener* l) { l->onAudioStop(); });
}

} // namespace zr
