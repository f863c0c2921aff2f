#pragma once

#include "qk/container/small_vector.h"
#include "zr/layout/flex_enums.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// One child during a flex layout pass; sizes and positions are whole pixels
// on the main and cross axes. Zeroed factors mark items frozen by the pass.
struct FlexItemCalc {
    ZRWidget* widget = nullptr;
    float grow = 0.0f;
    float shrink = 1.0f;
    int flexBase = 0;
    int mainSize = 0;
    int crossSize = 0;
    int crossMin = 0;
    int mainPos = 0;
    int crossPos = 0;
    int16_t order = 0;
    int mainMin = 0;
    int mainMax = 10000;
    FlexAlignSelf alignSelf = FlexAlignSelf::Auto;
};

using FlexItemList = qk::SmallVector<FlexItemCalc, 16>;

struct FlexLine {
    int first = 0;
    int count = 0;
    int crossSize = 0;
    int crossPos = 0;
};

using FlexLineList = qk::SmallVector<FlexLine, 4>;

// Resolves mainSize of `count` items sharing `available` pixels, growing or
// shrinking them by their factors within their limits.
void distributeMainAxis(FlexItemCalc* items, int count, int available, int gapPx);
// Sets mainPos of a line's items per `justify`.
void justifyFlexLine(FlexItemCalc* items, int count, int available, int gapPx, FlexJustify justify);
// Greedy line breaking on the hypothetical sizes; a line always takes its first item.
FlexLineList breakFlexLines(const FlexItemList& items, int available, int gapPx);
// Sizes and positions the lines across the box (after their cross sizes are known).
void alignFlexLines(FlexLineList& lines, int availableCross, int gapPx, FlexAlignContent align, bool reverse);
// Positions an item inside a cross extent starting at `start`; stretching
// fills the whole extent, whatever the item's own limits.
void alignFlexItem(FlexItemCalc& item, int start, int extent, FlexAlignItems align);

} // namespace zr
