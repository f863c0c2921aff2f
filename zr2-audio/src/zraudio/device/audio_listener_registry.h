#pragma once

namespace zr {

class AudioListener;
class AudioProcessor;

// Where listeners and processors register and unregister.
class AudioListenerRegistry {
public:
    virtual ~AudioListenerRegistry() = default;
    virtual void addInputListener(AudioListener* listener) = 0;
    virtual void addOutputListener(AudioListener* listener) = 0;
    virtual void removeListener(AudioListener* listener) = 0;
    virtual void removeProcessor(AudioProcessor* processor) = 0;
};

} // namespace zr
