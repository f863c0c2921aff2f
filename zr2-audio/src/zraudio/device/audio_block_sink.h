#pragma once

#include "zradevice/buffer_view.h"

namespace zr {

// Takes blocks handed over by the audio thread (the audio tap's recorder).
class AudioBlockSink {
public:
    virtual ~AudioBlockSink() = default;
    virtual int sinkChannels() const = 0;
    virtual void sinkBlock(BufferView<float const> const& block) = 0;
};

} // namespace zr
