/*
 * Measures a grid and places its children. Both passes collect the children that are not Gone,
 * assign them to cells, build column and row tracks and size these from the items. Layout then
 * resolves flexible tracks against the padding box, aligns the tracks and sets each collected
 * child's outer rectangle from the tracks it covers. Measuring sums the track sizes instead.
 */
#include "zr/layout/grid_track_sizing.h"
#include "zr/layout/zr_grid.h"

#include <algorithm>

namespace zr {
namespace {

GridAlignItems effectiveAlign(GridAlignSelf self, GridAlignItems fallback) {
    // Self values other than Auto sit one above the matching container value, so 2 maps to 1; a
    // new alignment has to go into both enums at the same place.
    return self == GridAlignSelf::Auto ? fallback : GridAlignItems(int(self) - 1);
}

// Start and length of an item along one axis: the tracks it covers, then
// its own alignment inside them.
void placeOnAxis(const GridTrackCalcList& tracks, int start, int end, int gapPx, GridAlignItems align,
                 int maxSize, int prefSize, float& pos, float& size) {
    const int count = int(tracks.size());
    pos = start < count ? tracks[size_t(start)].position : 0.0f;
    // Gaps inside a span belong to the item: tracks of 100 and 50 with a gap of 10 give 160. A
    // range reaching past the last track adds no further track sizes.
    size = float((end - start - 1) * gapPx);
    for (int i = start; i < std::min(end, count); ++i)
        size += tracks[size_t(i)].base;
    // In an area of 160, a preferred size of 60 moves by 50 for Center and by 100 for End. Stretch
    // fills the area up to the item's maximum and stays at its start.
    switch (align) {
    case GridAlignItems::Stretch: size = std::min(size, float(maxSize)); break;
    case GridAlignItems::Start: size = float(prefSize); break;
    case GridAlignItems::Center:
        pos += (size - float(prefSize)) * 0.5f;
        size = float(prefSize);
        break;
    case GridAlignItems::End:
        pos += size - float(prefSize);
        size = float(prefSize);
        break;
    }
}

} // namespace

void ZRGrid::collectItems(SizeConstraints constraints, GridItemList& items) {
    for (ZRWidget* child = getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getVisibility() == Visibility::Gone)
            continue;
        const PreferredSize pref = child->getPreferredSize(constraints);
        GridItemCalc item;
        item.widget = child;
        resolveGridAxis(getColStart(child), getColEnd(child), item.columnStart, item.columnEnd, item.columnSpan);
        resolveGridAxis(getRowStart(child), getRowEnd(child), item.rowStart, item.rowEnd, item.rowSpan);
        item.prefWidth = pref.prefWidth;
        item.prefHeight = pref.prefHeight;
        item.minWidth = pref.minWidth;
        item.minHeight = pref.minHeight;
        item.maxWidth = pref.maxWidth;
        item.maxHeight = pref.maxHeight;
        item.order = int16_t(getOrder(child));
        item.justifySelf = getJustifySelf(child);
        item.alignSelf = getAlignSelf(child);
        items.push_back(item);
    }
}

void ZRGrid::layoutChildren(SizeConstraints constraints) {
    const qk::RectT<int> box = getPaddingRect();
    const int colGap = scaledGap(columnGap), rowGap = scaledGap(this->rowGap);

    GridItemList items;
    collectItems(constraints, items);
    if (items.empty())
        return;
    // Placement comes before any track work, since the track lists are built from the counts it
    // returns.
    const GridSize size = placeGridItems(items, int(columnDefs.size()), int(rowDefs.size()), getAutoFlow());

    GridTrackCalcList columns = makeGridTracks(size.columns, columnDefs, autoColumnSize);
    // The steps build on one another: items in a single track, then items spanning several, then
    // flexible tracks against the box. Content alignment has to follow before the loop below reads
    // the track positions.
    resolveIntrinsicSingle(columns, items, true);
    resolveIntrinsicMulti(columns, items, true, colGap);
    resolveFrTracks(columns, float(box.w), colGap);
    GridTrackCalcList rows = makeGridTracks(size.rows, rowDefs, autoRowSize);
    resolveIntrinsicSingle(rows, items, false);
    resolveIntrinsicMulti(rows, items, false, rowGap);
    resolveFrTracks(rows, float(box.h), rowGap);
    applyContentAlignment(columns, float(box.w), colGap, getJustifyContent());
    applyContentAlignment(rows, float(box.h), rowGap, getAlignContent());

    for (const GridItemCalc& item : items) {
        float x, w, y, h;
        placeOnAxis(columns, item.columnStart, item.columnEnd, colGap,
                    effectiveAlign(item.justifySelf, getJustifyItems()), item.maxWidth, item.prefWidth, x, w);
        placeOnAxis(rows, item.rowStart, item.rowEnd, rowGap, effectiveAlign(item.alignSelf, getAlignItems()),
                    item.maxHeight, item.prefHeight, y, h);
        // Fractions are dropped from position and size separately, so x 66.7 and width 33.3 become
        // 66 and 33.
        item.widget->setOuterRect({box.x + int(x), box.y + int(y), int(w), int(h)});
    }
}

PreferredSize ZRGrid::onCalculatePreferredContentSize(SizeConstraints constraints) {
    GridItemList items;
    collectItems(constraints, items);
    const GridSize size = quickPlaceGridItems(items, int(columnDefs.size()), int(rowDefs.size()));

    // Flexible tracks count a fixed 10 pixels per unit of factor.
    const auto measure = [&](const GridTrackList& defs, const GridTrackMinMax& autoSize, int count, bool isColumn,
                             int gapPx) {
        GridTrackCalcList tracks = makeGridTracks(count, defs, autoSize);
        resolveIntrinsicSingle(tracks, items, isColumn);
        resolveIntrinsicMulti(tracks, items, isColumn, gapPx);
        float total = float(std::max(count - 1, 0) * gapPx);
        for (const GridTrackCalc& t : tracks) {
            // A track without a finite limit adds its base instead. With a gap of 8, limits of 100
            // and 50 beside a flexible track of factor 2 total 16 + 100 + 50 + 20 = 186.
            if (t.def.max.kind == GridTrackKind::Fraction)
                total += 10.0f * t.def.max.value;
            else
                total += t.limitInfinite ? t.base : t.limit;
        }
        return int(total);
    };
    PreferredSize result;
    result.prefWidth = measure(columnDefs, autoColumnSize, size.columns, true, scaledGap(columnGap));
    result.prefHeight = measure(rowDefs, autoRowSize, size.rows, false, scaledGap(rowGap));
    return result;
}

} // namespace zr
