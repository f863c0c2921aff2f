#pragma once

#include "qk/math/dimension_converter.h"
#include "zr/graphics/font/font_spec.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// How the popup's rows look; the host editor supplies it.
struct CompletionRowStyle {
    FontSpec font;
    // Unset (no bits, no family): the detail takes `font`.
    FontSpec detailFont;
    // Matched query text in this colour; 0 leaves the list's own.
    uint32_t highlightColor = 0;
    // Pixels; 0 or less lets the rows size themselves.
    int32_t rowHeight = 0;
};

// What the host editor offers the completion popup.
class ICompletionAnchor {
public:
    virtual ~ICompletionAnchor() = default;
    virtual ZRWidget* completionHostWidget() = 0;
    // A small widget the host keeps at the caret; the popup aligns to it.
    virtual ZRWidget* completionAligner() = 0;
    virtual qk::DimensionConverter completionDimConv() = 0;
    virtual CompletionRowStyle completionRowStyle() = 0;
    virtual int completionContentWidth() = 0;
    virtual void positionCompletionAligner() = 0;
};

} // namespace zr
