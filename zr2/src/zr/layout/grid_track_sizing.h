#pragma once

#include "qk/container/small_vector.h"
#include "zr/layout/grid_enums.h"
#include "zr/layout/grid_placement.h"
#include "zr/layout/grid_track.h"

namespace zr {

// One column or row while a grid is laid out.
struct GridTrackCalc {
    float base = 0.0f;     // base size, the final size after the pass
    float limit = 0.0f;    // growth limit; ignored while limitInfinite
    float position = 0.0f; // start offset inside the padding rectangle
    GridTrackMinMax def;
    bool limitInfinite = false;
};

using GridTrackCalcList = qk::SmallVector<GridTrackCalc, 8>;

// `count` tracks from `defs`, the rest from `autoSize`, at their initial sizes.
GridTrackCalcList makeGridTracks(int count, const GridTrackList& defs, const GridTrackMinMax& autoSize);

// Grows tracks to the minimum and preferred sizes of items that span one
// of them (`isColumn` picks widths or heights).
void resolveIntrinsicSingle(GridTrackCalcList& tracks, const GridItemList& items, bool isColumn);
// Spreads what spanning items still lack over the tracks they cover.
void resolveIntrinsicMulti(GridTrackCalcList& tracks, const GridItemList& items, bool isColumn, int gapPx);
// Fixes non-flexible tracks at their limits and shares the rest among the
// fr tracks in whole pixels, leftover pixels going to the last ones.
void resolveFrTracks(GridTrackCalcList& tracks, float available, int gapPx);
// Sets the track positions, distributing free space per `align`.
void applyContentAlignment(GridTrackCalcList& tracks, float available, int gapPx, GridAlignContent align);

} // namespace zr
