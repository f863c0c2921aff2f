#pragma once

#include "zraudio/widgets/piano_keys.h"
#include "zraudio/widgets/plot_layer.h"

#include <cstdint>
#include <optional>

namespace zr {

// A piano keyboard along the bottom of a logarithmic plot, so each
// frequency reads as a note; the key under the mouse lights up and is named.
class PianoKeyboardLayer : public PlotLayer {
    ZR_TYPED_OBJECT(PianoKeyboardLayer, PlotLayer)

public:
    static constexpr int kStripUnits = 34;

    void paintBackground(DrawList*, const qk::RectT<int>&) override {}
    void paintForeground(DrawList* list, const qk::RectT<int>& rect) override;

    // The note under the mouse, when it is over the root's padding rect.
    std::optional<int> hoveredNote() const;

    int64_t styleGeneration = -1;
    pianokeys::Style colors;

private:
    void resolveColors();
};

} // namespace zr
