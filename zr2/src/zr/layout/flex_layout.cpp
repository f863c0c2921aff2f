/*
 * Does the arithmetic of flex layout in whole pixels, without touching widgets. Items are broken
 * into lines by their base lengths, then each line's lengths are settled by distributeMainAxis
 * before justifyFlexLine turns them into positions. Across the box, alignFlexLines needs the cross
 * size of each line filled in, and alignFlexItem then fits an item into the extent it is given.
 * Results are written back into the item and line records.
 */
#include "zr/layout/flex_layout.h"

#include <algorithm>

namespace zr {
namespace {

// One round of growing; true when an item hit its maximum and froze.
bool growRound(FlexItemCalc* items, int count, int& freeSpace, float& growSum) {
    // Fixed for the whole round; what a frozen item gives back only counts in the next one. Two
    // items of base 50 and grow 1 share 200, and the first stops at its maximum of 80. That leaves
    // 170 free for the second, which gets 150 in this round and 220 in the next.
    const float per = float(freeSpace) * (1.0f / growSum);
    bool froze = false;
    for (int i = 0; i < count; ++i) {
        FlexItemCalc& item = items[i];
        if (item.grow <= 0.0f)
            continue;
        // Starts from the base and not from the last size, so a second round replaces the first
        // instead of adding to it.
        int size = item.flexBase + int(item.grow * per);
        if (size > item.mainMax) {
            size = item.mainMax;
            freeSpace -= item.mainMax - item.flexBase;
            growSum -= item.grow;
            // A zero factor makes the next round skip the item, which keeps its maximum.
            item.grow = 0.0f;
            froze = true;
        }
        item.mainSize = size;
    }
    return froze;
}

void grow(FlexItemCalc* items, int count, int available, int gaps, int freeSpace, float growSum) {
    if (growRound(items, count, freeSpace, growSum) && growSum > 0.0f)
        growRound(items, count, freeSpace, growSum);
    int leftover = available - gaps;
    for (int i = 0; i < count; ++i)
        leftover -= items[i].mainSize;
    if (leftover <= 0)
        return;
    // Truncation leaves pixels over: 100 shared by three equal items gives 33 each, and the last
    // one still growing takes the extra pixel. If all are frozen, the space stays free for
    // justifying.
    for (int i = count - 1; i >= 0; --i) {
        if (items[i].grow > 0.0f) {
            items[i].mainSize += leftover;
            return;
        }
    }
}

bool shrinkRound(FlexItemCalc* items, int count, int& deficit, float& shrinkSum) {
    bool froze = false;
    for (int i = 0; i < count; ++i) {
        FlexItemCalc& item = items[i];
        if (item.shrink <= 0.0f || item.flexBase < 1)
            continue;
        // Shrinking is weighted by base length, so long items give up more: bases 200 and 100 that
        // are 60 too long lose 40 and 20.
        const float scaled = item.shrink * float(item.flexBase);
        int size = item.flexBase - int(scaled * float(deficit) / shrinkSum);
        if (size < item.mainMin) {
            size = item.mainMin;
            // Unlike in growing, the reduced deficit already applies to the later items of this
            // round; a second round corrects the earlier ones.
            deficit -= item.flexBase - item.mainMin;
            shrinkSum -= scaled;
            item.shrink = 0.0f;
            froze = true;
        }
        item.mainSize = size;
    }
    return froze;
}

void shrink(FlexItemCalc* items, int count, int available, int gaps, int freeSpace, float shrinkSum) {
    int deficit = -freeSpace;
    if (shrinkRound(items, count, deficit, shrinkSum) && shrinkSum > 0.0f)
        shrinkRound(items, count, deficit, shrinkSum);
    // What truncation left over comes off the last items, down to their minimums.
    int over = gaps - available;
    for (int i = 0; i < count; ++i)
        over += items[i].mainSize;
    for (int i = count - 1; i >= 0 && over >= 1; --i) {
        FlexItemCalc& item = items[i];
        if (item.shrink > 0.0f && item.mainSize > item.mainMin) {
            const int take = std::min(item.mainSize - item.mainMin, over);
            item.mainSize -= take;
            over -= take;
        }
    }
}

} // namespace

// Clamped items have their grow or shrink factor set to zero, so a second call on the same records
// would treat them as rigid. Factors count relative to their sum: a lone item with grow 0.5 takes
// all the free space.
void distributeMainAxis(FlexItemCalc* items, int count, int available, int gapPx) {
    if (count < 1)
        return;
    const int gaps = gapPx * (count - 1);
    int used = gaps;
    float growSum = 0.0f, shrinkSum = 0.0f;
    for (int i = 0; i < count; ++i) {
        items[i].mainSize = items[i].flexBase;
        used += items[i].flexBase;
        growSum += items[i].grow;
        shrinkSum += float(items[i].flexBase) * items[i].shrink;
    }
    const int freeSpace = available - used;
    if (freeSpace >= 1 && growSum > 0.0f)
        grow(items, count, available, gaps, freeSpace, growSum);
    else if (freeSpace <= -1 && shrinkSum > 0.0f)
        shrink(items, count, available, gaps, freeSpace, shrinkSum);
}

void justifyFlexLine(FlexItemCalc* items, int count, int available, int gapPx, FlexJustify justify) {
    if (count < 1)
        return;
    int used = count >= 2 ? gapPx * (count - 1) : 0;
    for (int i = 0; i < count; ++i)
        used += items[i].mainSize;
    // Never negative, so items that overflow start at 0 and run past the end whatever the
    // justification.
    const int freeSpace = std::max(available - used, 0);
    int offset = 0, step = gapPx;
    switch (justify) {
    case FlexJustify::Start: break;
    case FlexJustify::Center: offset = freeSpace / 2; break;
    case FlexJustify::End: offset = freeSpace; break;
    case FlexJustify::SpaceBetween:
        if (count >= 2)
            step = gapPx + freeSpace / (count - 1);
        break;
    // Each item gets half a share on either side: 90 free pixels and three items give an offset of
    // 15 and 30 more between items.
    case FlexJustify::SpaceAround: {
        const int per = freeSpace / count;
        offset = per / 2;
        step = gapPx + per;
        break;
    }
    case FlexJustify::SpaceEvenly: {
        // There is one more space than items, so 90 free pixels and three items give 22 each, and
        // the 2 left over end up after the last item.
        const int per = freeSpace / (count + 1);
        offset = per;
        step = gapPx + per;
        break;
    }
    }
    int pos = offset;
    for (int i = 0; i < count; ++i) {
        items[i].mainPos = pos;
        pos += items[i].mainSize + step;
    }
}

FlexLineList breakFlexLines(const FlexItemList& items, int available, int gapPx) {
    FlexLineList lines;
    int length = 0;
    for (int i = 0; i < int(items.size()); ++i) {
        const int base = items[size_t(i)].flexBase;
        // The first item of a line is taken without this test, so one that is too long gets a line
        // of its own. With 100 available and a gap of 10, bases 40 and 50 fill a line exactly and
        // a following 20 starts the next.
        if (!lines.empty() && length + gapPx + base <= available) {
            length += gapPx + base;
            ++lines.back().count;
            continue;
        }
        lines.push_back({i, 1, 0, 0});
        length = base;
    }
    return lines;
}

void alignFlexLines(FlexLineList& lines, int availableCross, int gapPx, FlexAlignContent align, bool reverse) {
    const int n = int(lines.size());
    if (n == 0)
        return;
    int used = gapPx * (n - 1);
    for (const FlexLine& line : lines)
        used += line.crossSize;
    const int freeSpace = std::max(availableCross - used, 0);
    int offset = 0, step = gapPx;
    switch (align) {
    case FlexAlignContent::Stretch: {
        // Remainder pixels go one each to the first lines.
        const int per = freeSpace / n, rem = freeSpace - per * n;
        // 11 free pixels over three lines add 4, 4 and 3, using up the space exactly.
        for (int i = 0; i < n; ++i)
            lines[size_t(i)].crossSize += per + (i < rem ? 1 : 0);
        break;
    }
    case FlexAlignContent::Start: break;
    case FlexAlignContent::Center: offset = freeSpace / 2; break;
    case FlexAlignContent::End: offset = freeSpace; break;
    case FlexAlignContent::SpaceBetween:
        if (n >= 2)
            step = gapPx + freeSpace / (n - 1);
        break;
    case FlexAlignContent::SpaceAround: {
        const int per = freeSpace / n;
        offset = per / 2;
        step = gapPx + per;
        break;
    }
    }
    // Reorders the list itself, so afterwards a line's place in it no longer follows item order;
    // its stored first index still does.
    if (reverse && n >= 2)
        std::reverse(lines.begin(), lines.end());
    int pos = offset;
    for (FlexLine& line : lines) {
        line.crossPos = pos;
        pos += line.crossSize + step;
    }
}

// Only Stretch sets the cross size; Center and End need it filled in beforehand. An item larger
// than the extent overhangs when centred: 60 in 50 starts 5 before the line.
void alignFlexItem(FlexItemCalc& item, int start, int extent, FlexAlignItems align) {
    switch (align) {
    case FlexAlignItems::Stretch:
        item.crossPos = start;
        item.crossSize = extent;
        break;
    case FlexAlignItems::Start: item.crossPos = start; break;
    case FlexAlignItems::Center: item.crossPos = start + (extent - item.crossSize) / 2; break;
    case FlexAlignItems::End: item.crossPos = start + extent - item.crossSize; break;
    }
}

} // namespace zr
