#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstdint>
#include "zr/object/typed_object.h"

namespace zr {

class DrawList;
class ZRWaveformPlotRoot;

// Something a waveform plot root paints behind and in front of its curve:
// grids, labels, keyboards, traces. rect is the root's value rectangle.
class PlotLayer : public TypedObject {
    ZR_TYPED_OBJECT(PlotLayer, TypedObject)

public:
    ~PlotLayer() override = default;

    // The root's style or padding changed.
    virtual void skinChanged() {}
    virtual void paintBackground(DrawList* list, const qk::RectT<int>& rect) = 0;
    virtual void paintForeground(DrawList* list, const qk::RectT<int>& rect) = 0;

    // An inactive layer is kept but not painted.
    void setActive(bool on);

    // The root's style variable generation, for colour caches.
    int64_t rootStyleGeneration() const;
    // The mouse in root coordinates while the captured widget, or else the
    // hovered one, lies inside the root; false otherwise.
    bool mouseOverRoot(qk::Vec2T<int>& mouse) const;
    bool isActive() const { return active; }

    ZRWaveformPlotRoot* root = nullptr;
    bool active = true;
};

} // namespace zr
