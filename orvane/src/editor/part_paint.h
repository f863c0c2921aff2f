#pragma once

#include "editor/orvane_parts.h"

#include <cstdint>

namespace zr {
class DrawList;
class ZRWidget;
} // namespace zr

namespace orvane {

// Repaints a widget once its CSS picture arrives: pictures load in the
// background, and a widget that painted without one must paint again.
struct PictureWatch {
    bool missing = false;
    // From onPaint: whether the picture was there.
    void painted(const zr::ZRWidget& widget);
    // From onProcess: invalidates the widget when the picture came.
    void poll(zr::ZRWidget& widget);
};

// Draws a part of the controls picture from the widget's CSS background,
// (boxW / refW x drawnW) by (boxH / refH x drawnH), centred on (cx, cy).
void paintPart(zr::DrawList* list, const zr::ZRWidget& widget, const orvrender::Part& part, float cx, float cy,
               float boxW, float boxH, uint32_t color = 0xFFFFFFFFu);

} // namespace orvane
