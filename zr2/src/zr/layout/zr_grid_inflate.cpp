/*
 * Sets up a grid from a layout node and resolves the placement keys of its children. The grid's
 * own keys must be read before those of its children, because onInflateChild looks up grid-area
 * names in the areas that onInflate stored. A missing key leaves the current value in place. Base
 * widget inflation follows at the end, with or without a node.
 */
#include "zr/layout/zr_grid.h"
#include "zr/layout/layout_inflate.h"

namespace zr {
namespace {

void readAutoSize(ZRNode* node, const char* key, Logger& logger, GridTrackMinMax& out, bool& found) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    GridTrackList tracks;
    // The parse goes to a local list so that out stays untouched on failure. Only the first track
    // counts, so a text with two sizes uses just the first.
    found = !text.empty() && ZRGrid::parseTrackList(text.toString().c_str(), tracks) && !tracks.empty();
    if (found)
        out = tracks[0];
}

} // namespace

void ZRGrid::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    Logger& logger = inflateLogger(info);
    if (node != nullptr) {
        if (auto text = node->getValueString("grid-template-columns", {}, logger); !text.empty())
            setColumnDefsFromString(text);
        if (auto text = node->getValueString("grid-template-rows", {}, logger); !text.empty())
            setRowDefsFromString(text);
        GridTrackMinMax size;
        bool found = false;
        readAutoSize(node, "grid-auto-columns", logger, size, found);
        if (found)
            setAutoColumnSize(size);
        // The variable size may still hold the column value here, but found is rewritten by the
        // call, so that value cannot slip into the rows.
        readAutoSize(node, "grid-auto-rows", logger, size, found);
        if (found)
            setAutoRowSize(size);
        if (auto text = node->getValueString("grid-template-areas", {}, logger); !text.empty()) {
            GridAreaList areas;
            int rows = 0, columns = 0;
            parseGridTemplateAreas(text.toString().c_str(), areas, rows, columns);
            setNamedAreas(areas);
        }
        // Enum values equal to the present ones stop early in setField, so setting them again
        // causes no relayout by itself.
        setAutoFlow(inflateEnum(node, "grid-auto-flow", getAutoFlow(), logger));
        setJustifyItems(inflateEnum(node, "justify-items", getJustifyItems(), logger));
        setAlignItems(inflateEnum(node, "align-items", getAlignItems(), logger));
        setJustifyContent(inflateEnum(node, "justify-content", getJustifyContent(), logger));
        setAlignContent(inflateEnum(node, "align-content", getAlignContent(), logger));
        if (auto text = node->getValueStringRaw("column-gap", {}, logger); !text.empty())
            setColumnGap(inflateGap(text));
        if (auto text = node->getValueStringRaw("row-gap", {}, logger); !text.empty())
            setRowGap(inflateGap(text));
    }
    ZRWidget::onInflate(info);
}

// Placement comes from the child's keys; the base's gravity placement does not apply.
void ZRGrid::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr)
        return;
    Logger& logger = inflateLogger(info);
    int colStart = node->getValueInt("grid-column-start", getColStart(child), logger);
    int colEnd = node->getValueInt("grid-column-end", getColEnd(child), logger);
    int rowStart = node->getValueInt("grid-row-start", getRowStart(child), logger);
    int rowEnd = node->getValueInt("grid-row-end", getRowEnd(child), logger);
    const qk::ImmutableString areaName = node->getValueString("grid-area", {}, logger);
    // A matching area replaces all four lines, even those given by their own keys: with column
    // keys 3 and 4, an area from 1 to 3 wins with 1 and 3. An unknown name leaves the keys in
    // force, and the first of two equal names is taken.
    if (!areaName.empty()) {
        for (const GridNamedArea& area : namedAreas) {
            if (area.name == areaName) {
                colStart = area.columnStart;
                colEnd = area.columnEnd;
                rowStart = area.rowStart;
                rowEnd = area.rowEnd;
                break;
            }
        }
    }
    const GridAlignSelf justify = inflateEnum(node, "justify-self", getJustifySelf(child), logger);
    const GridAlignSelf align = inflateEnum(node, "align-self", getAlignSelf(child), logger);
    const int order = node->getValueInt("order", getOrder(child), logger);
    setColStart(child, colStart);
    setColEnd(child, colEnd);
    setRowStart(child, rowStart);
    setRowEnd(child, rowEnd);
    setJustifySelf(child, justify);
    setAlignSelf(child, align);
    setOrder(child, order);
}

} // namespace zr
