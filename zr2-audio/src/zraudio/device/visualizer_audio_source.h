#pragma once

#include <cstdint>

namespace zr {

class AudioBlockSink;
class AudioSource;

// The read side of an instance's recent audio, for the editor's visualizers
// and the take recorder panel. Readers run on the UI thread.
class VisualizerAudioSource {
public:
    virtual ~VisualizerAudioSource() = default;
    virtual double getSampleRate() const = 0;
    virtual unsigned getNumChannels() const = 0;
    virtual uint64_t putIndex() const = 0;
    // Frames outside what is held read as 0.
    virtual void read(unsigned channel, float* dest, uint64_t startFrame, uint64_t count) const = 0;
    virtual void addReader() = 0;
    virtual void removeReader() = 0;
    // Null detaches; detaching returns once the audio thread has left the
    // previous object.
    virtual bool setRecorder(AudioBlockSink* sink) = 0;
    virtual bool setPlayback(AudioSource* source) = 0;
    virtual unsigned getMaxBlockFrames() const = 0;
};

} // namespace zr
