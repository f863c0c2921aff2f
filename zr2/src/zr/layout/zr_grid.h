#pragma once

#include "zr/layout/grid_enums.h"
#include "zr/layout/grid_placement.h"
#include "zr/layout/grid_track.h"
#include "zr/layout/zr_layout_container.h"

#include <cstdint>

namespace zr {

// Placement of one child, stored as the child's parent-layout value. Low to
// high: four signed bytes (column start, column end, row start, row end;
// 0 automatic, >0 a 1-based line, <0 a span), two 3-bit self alignments at
// bit 32, a signed 12-bit order at bit 48. Spare bits are preserved.
using GridItemData = uint64_t;

// Lays out its children on columns and rows built from track templates.
class ZRGrid : public ZRLayoutContainer {
    ZR_TYPED_OBJECT(ZRGrid, ZRLayoutContainer)

public:
    ZRGrid();
    ~ZRGrid() override;

    // The grid's own reflected properties, then those it lends its children.
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    static bool parseTrackList(const char* text, GridTrackList& out) { return parseGridTrackList(text, out); }

    void setAutoFlow(GridAutoFlow flow);
    void setJustifyItems(GridAlignItems align);
    void setAlignItems(GridAlignItems align);
    void setJustifyContent(GridAlignContent align);
    void setAlignContent(GridAlignContent align);
    GridAutoFlow getAutoFlow() const { return GridAutoFlow(field(kFlowShift, 2)); }
    GridAlignItems getJustifyItems() const { return GridAlignItems(field(kJustifyItemsShift, 3)); }
    GridAlignItems getAlignItems() const { return GridAlignItems(field(kAlignItemsShift, 3)); }
    GridAlignContent getJustifyContent() const { return GridAlignContent(field(kJustifyContentShift, 3)); }
    GridAlignContent getAlignContent() const { return GridAlignContent(field(kAlignContentShift, 3)); }

    // Gaps are design units, stored in 16 bits (higher bits are dropped).
    void setColumnGap(int gap) { setGap(columnGap, gap); }
    void setRowGap(int gap) { setGap(rowGap, gap); }
    int getColumnGap() const { return columnGap; }
    int getRowGap() const { return rowGap; }

    void setColumnDefs(const GridTrackList& defs);
    void setRowDefs(const GridTrackList& defs);
    void setAutoColumnSize(const GridTrackMinMax& size);
    void setAutoRowSize(const GridTrackMinMax& size);
    void setNamedAreas(const GridAreaList& areas);
    // A malformed text keeps the tracks read before the fault.
    void setColumnDefsFromString(const qk::ImmutableString& text);
    void setRowDefsFromString(const qk::ImmutableString& text);
    const GridTrackList& getColumnDefs() const { return columnDefs; }
    const GridTrackList& getRowDefs() const { return rowDefs; }
    const GridTrackMinMax& getAutoColumnSize() const { return autoColumnSize; }
    const GridTrackMinMax& getAutoRowSize() const { return autoRowSize; }
    const GridAreaList& getNamedAreas() const { return namedAreas; }

    // Per-child placement; any widget may be passed. A child without data
    // reads as all zero. The setters clamp and invalidate the child's parent.
    static GridItemData getItemData(ZRWidget* child) { return itemData(child, 0); }
    static void setColStart(ZRWidget* child, int line);
    static void setColEnd(ZRWidget* child, int line);
    static void setRowStart(ZRWidget* child, int line);
    static void setRowEnd(ZRWidget* child, int line);
    static void setJustifySelf(ZRWidget* child, GridAlignSelf align);
    static void setAlignSelf(ZRWidget* child, GridAlignSelf align);
    static void setOrder(ZRWidget* child, int order);
    static int getColStart(ZRWidget* child);
    static int getColEnd(ZRWidget* child);
    static int getRowStart(ZRWidget* child);
    static int getRowEnd(ZRWidget* child);
    static int getOrder(ZRWidget* child);
    static GridAlignSelf getJustifySelf(ZRWidget* child);
    static GridAlignSelf getAlignSelf(ZRWidget* child);

    std::string_view cssTypeName() const override { return "ZRGrid"; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onInflate(const InflateInfo& info) override;
    void onInflateChild(ZRWidget* child, const InflateInfo& info) override;

protected:
    void layoutChildren(SizeConstraints constraints) override;

private:
    static constexpr int kFlowShift = 1, kJustifyItemsShift = 3, kAlignItemsShift = 6, kJustifyContentShift = 9,
                         kAlignContentShift = 12;

    void invalidateGrid();
    static void setItemField(ZRWidget* child, int shift, int bits, int value) {
        setItemBits(child, 0, shift, bits, value);
    }
    static int itemField(ZRWidget* child, int shift, int bits);
    void collectItems(SizeConstraints constraints, GridItemList& items);

    int16_t columnGap = 0;
    int16_t rowGap = 0;
    GridTrackList columnDefs;
    GridTrackList rowDefs;
    GridTrackMinMax autoColumnSize;
    GridTrackMinMax autoRowSize;
    GridAreaList namedAreas;
};

} // namespace zr
