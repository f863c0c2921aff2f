// Layout at 1k, 10k and 100k items: grid placement with automatic flow and
// the column and row sizing of a 100-column grid, flex distribution, line
// breaking and justification of a wrapping row, and nested box layouts of
// widgets. Prints the time per item at each size and the slope from 1k to
// 100k (time per item at 100k over time per item at 1k; near 1 means linear).

#include "layout_bench_util.h"
#include "zr/layout/flex_layout.h"
#include "zr/layout/grid_placement.h"
#include "zr/layout/grid_track_sizing.h"

#include <algorithm>

// Nested box layouts of widgets (box_layout_bench.cpp).
double boxPass(int count);

namespace {

using layout_bench::bestNsPerItem;
using layout_bench::report;

constexpr int kColumns = 100;

double gridPass(int count) {
    zr::GridTrackList defs;
    zr::parseGridTrackList("repeat(100, minmax(20px, 1fr))", defs);
    return bestNsPerItem(count, [&] {
        zr::GridItemList items(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            items[size_t(i)].prefWidth = 30 + i % 7;
            items[size_t(i)].prefHeight = 12 + i % 5;
            items[size_t(i)].minWidth = 10;
        }
        const zr::GridSize size = zr::placeGridItems(items, kColumns, 0, zr::GridAutoFlow::Row);
        zr::GridTrackCalcList columns = zr::makeGridTracks(size.columns, defs, {});
        zr::resolveIntrinsicSingle(columns, items, true);
        zr::resolveFrTracks(columns, 4000.0f, 2);
        zr::applyContentAlignment(columns, 4000.0f, 2, zr::GridAlignContent::Start);
        zr::GridTrackCalcList rows = zr::makeGridTracks(size.rows, {}, {});
        zr::resolveIntrinsicSingle(rows, items, false);
        zr::resolveFrTracks(rows, 1e6f, 2);
        zr::applyContentAlignment(rows, 1e6f, 2, zr::GridAlignContent::Start);
    });
}

double flexPass(int count) {
    return bestNsPerItem(count, [&] {
        zr::FlexItemList items(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            items[size_t(i)].flexBase = 40 + i % 13;
            items[size_t(i)].grow = float(i % 3);
            items[size_t(i)].crossSize = 10 + i % 4;
        }
        zr::FlexLineList lines = zr::breakFlexLines(items, 1000, 4);
        for (zr::FlexLine& line : lines) {
            zr::FlexItemCalc* first = items.data() + line.first;
            zr::distributeMainAxis(first, line.count, 1000, 4);
            zr::justifyFlexLine(first, line.count, 1000, 4, zr::FlexJustify::SpaceBetween);
            for (int k = 0; k < line.count; ++k)
                line.crossSize = std::max(line.crossSize, first[k].crossSize);
        }
        zr::alignFlexLines(lines, 100000, 4, zr::FlexAlignContent::Stretch, false);
        for (const zr::FlexLine& line : lines)
            for (int k = line.first; k < line.first + line.count; ++k)
                zr::alignFlexItem(items[size_t(k)], line.crossPos, line.crossSize, zr::FlexAlignItems::Center);
    });
}

} // namespace

int main() {
    report("grid", gridPass);
    report("flex", flexPass);
    report("boxes", boxPass);
    return 0;
}
