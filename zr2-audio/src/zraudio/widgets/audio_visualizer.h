#pragma once

#include "zr/object/typed_object.h"

namespace zr {

class VisualizerAudioSource;

// Carried beside the widget base by every widget that shows an instance's
// recent audio; found through interfaceCast.
class IAudioVisualizer {
    ZR_TYPED_INTERFACE(IAudioVisualizer)

public:
    virtual ~IAudioVisualizer() = default;
    // Null disconnects. Handing over the source already held changes nothing.
    virtual void setAudioSource(VisualizerAudioSource* source) = 0;
};

} // namespace zr
