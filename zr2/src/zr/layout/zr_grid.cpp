/*
 * Stores the settings of a grid and the placement of its children, which the layout code reads
 * back. Alignments and flow are packed into the container's settings word, track lists are
 * members, and a child's placement is a 64-bit value kept on the child itself. Changes to the grid
 * mark it for a new layout, while the per-child setters do so through the child's parent.
 */
#include "zr/layout/zr_grid.h"

#include "zr/layout/item_data_bits.h"

#include <algorithm>

namespace zr {
namespace {

// Column start 2 and column end -3 pack as 0x02 and 0xFD, so the low 16 bits read 0xFD02. The
// fields must not overlap; order fills bits 48 to 59.
constexpr int kColStartShift = 0, kColEndShift = 8, kRowStartShift = 16, kRowEndShift = 24;
constexpr int kJustifySelfShift = 32, kAlignSelfShift = 35, kOrderShift = 48;

} // namespace

ZRGrid::ZRGrid() : ZRLayoutContainer(0) {}

ZRGrid::~ZRGrid() = default;

void ZRGrid::invalidateGrid() { invalidateLayout(3, true); }

void ZRGrid::setAutoFlow(GridAutoFlow flow) { setField(kFlowShift, 2, int(flow)); }
void ZRGrid::setJustifyItems(GridAlignItems align) { setField(kJustifyItemsShift, 3, int(align)); }
void ZRGrid::setAlignItems(GridAlignItems align) { setField(kAlignItemsShift, 3, int(align)); }
void ZRGrid::setJustifyContent(GridAlignContent align) { setField(kJustifyContentShift, 3, int(align)); }
void ZRGrid::setAlignContent(GridAlignContent align) { setField(kAlignContentShift, 3, int(align)); }

void ZRGrid::setColumnDefs(const GridTrackList& defs) {
    // The old list is not compared, unlike in setField, so setting equal definitions still causes
    // a relayout.
    columnDefs = defs;
    invalidateGrid();
}

void ZRGrid::setRowDefs(const GridTrackList& defs) {
    rowDefs = defs;
    invalidateGrid();
}

void ZRGrid::setAutoColumnSize(const GridTrackMinMax& size) {
    autoColumnSize = size;
    invalidateGrid();
}

void ZRGrid::setAutoRowSize(const GridTrackMinMax& size) {
    autoRowSize = size;
    invalidateGrid();
}

void ZRGrid::setNamedAreas(const GridAreaList& areas) {
    namedAreas = areas;
    invalidateGrid();
}

void ZRGrid::setColumnDefsFromString(const qk::ImmutableString& text) {
    GridTrackList parsed;
    parseTrackList(text.toString().c_str(), parsed);
    setColumnDefs(parsed);
}

void ZRGrid::setRowDefsFromString(const qk::ImmutableString& text) {
    GridTrackList parsed;
    parseTrackList(text.toString().c_str(), parsed);
    setRowDefs(parsed);
}

int ZRGrid::itemField(ZRWidget* child, int shift, int bits) {
    // Sign extension matters here, as a stored 0xFF has to come back as -1.
    return signedBits(getItemData(child), shift, bits);
}

// Clamping keeps the sign right: 200 cut to 8 bits would read back as -56 and turn a line into a
// span.
void ZRGrid::setColStart(ZRWidget* child, int line) { setItemField(child, kColStartShift, 8, std::clamp(line, -127, 127)); }
void ZRGrid::setColEnd(ZRWidget* child, int line) { setItemField(child, kColEndShift, 8, std::clamp(line, -127, 127)); }
void ZRGrid::setRowStart(ZRWidget* child, int line) { setItemField(child, kRowStartShift, 8, std::clamp(line, -127, 127)); }
void ZRGrid::setRowEnd(ZRWidget* child, int line) { setItemField(child, kRowEndShift, 8, std::clamp(line, -127, 127)); }
void ZRGrid::setJustifySelf(ZRWidget* child, GridAlignSelf align) { setItemField(child, kJustifySelfShift, 3, int(align)); }
void ZRGrid::setAlignSelf(ZRWidget* child, GridAlignSelf align) { setItemField(child, kAlignSelfShift, 3, int(align)); }
void ZRGrid::setOrder(ZRWidget* child, int order) { setItemField(child, kOrderShift, 12, std::clamp(order, -2048, 2047)); }

int ZRGrid::getColStart(ZRWidget* child) { return itemField(child, kColStartShift, 8); }
int ZRGrid::getColEnd(ZRWidget* child) { return itemField(child, kColEndShift, 8); }
int ZRGrid::getRowStart(ZRWidget* child) { return itemField(child, kRowStartShift, 8); }
int ZRGrid::getRowEnd(ZRWidget* child) { return itemField(child, kRowEndShift, 8); }
int ZRGrid::getOrder(ZRWidget* child) { return itemField(child, kOrderShift, 12); }

// The alignment fields are unsigned.
GridAlignSelf ZRGrid::getJustifySelf(ZRWidget* child) {
    // Read as signed, a 3-bit value of 4 or more would turn negative.
    return GridAlignSelf(unsignedBits(getItemData(child), kJustifySelfShift, 3));
}
GridAlignSelf ZRGrid::getAlignSelf(ZRWidget* child) {
    return GridAlignSelf(unsignedBits(getItemData(child), kAlignSelfShift, 3));
}

} // namespace zr
