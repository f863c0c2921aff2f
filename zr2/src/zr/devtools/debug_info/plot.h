#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// A line graph of samples it does not own, read as a ring from startIndex:
// the oldest sample at the left edge, the newest at the right, values from
// the scale minimum (bottom) to the maximum (top), clamped to the edges.
class Plot : public ZRWidget {
    ZR_TYPED_OBJECT(Plot, ZRWidget)

public:
    void setData(float* samples, int count, int extra);
    void setScale(float minimum, float maximum);
    void setStartIndex(int index) { startIndex = index; }
    int getStartIndex() const { return startIndex; }
    const float* getData() const { return data; }
    void setColor(qk::Color c) { color = c; }
    qk::Color getColor() const { return color; }

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    // Where a value lies between the top (0) and the bottom (1).
    float heightFraction(float value) const;

    qk::Color color = qk::Color(255, 0, 0);
    float* data = nullptr;
    int32_t count = 0;
    int32_t extra = 4;
    float scaleMin = -1.0f;
    float scaleMax = 1.0f;
    int32_t startIndex = 0;
};

} // namespace zr
