#pragma once

#include "qk/math/rect.h"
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
    bool isActive() const { return active; }

    ZRWaveformPlotRoot* root = nullptr;
    bool active = true;
};

} // namespace zr
