#include "zr/layout/zr_grid.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"

#include <cstdlib>
#include <string>

namespace zr {
namespace {

Logger& loggerOf(const InflateInfo& info) { return info.logger ? *info.logger : systemLogger(); }

// The keyword at `key`, or `current` when it is absent or unknown.
template <class E> E enumAt(ZRNode* node, const char* key, E current, Logger& logger) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    if (text.empty())
        return current;
    bool found = false;
    return EnumInfo<E>::fromString(text.view(), current, found);
}

// A gap as written, in design units; text that is no number gives 0.
int gapOf(const qk::ImmutableString& text) { return int(std::strtof(text.toString().c_str(), nullptr)); }

void readAutoSize(ZRNode* node, const char* key, Logger& logger, GridTrackMinMax& out, bool& found) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    GridTrackList tracks;
    found = !text.empty() && ZRGrid::parseTrackList(text.toString().c_str(), tracks) && !tracks.empty();
    if (found)
        out = tracks[0];
}

} // namespace

void ZRGrid::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    Logger& logger = loggerOf(info);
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
        readAutoSize(node, "grid-auto-rows", logger, size, found);
        if (found)
            setAutoRowSize(size);
        if (auto text = node->getValueString("grid-template-areas", {}, logger); !text.empty()) {
            GridAreaList areas;
            int rows = 0, columns = 0;
            parseGridTemplateAreas(text.toString().c_str(), areas, rows, columns);
            setNamedAreas(areas);
        }
        setAutoFlow(enumAt(node, "grid-auto-flow", getAutoFlow(), logger));
        setJustifyItems(enumAt(node, "justify-items", getJustifyItems(), logger));
        setAlignItems(enumAt(node, "align-items", getAlignItems(), logger));
        setJustifyContent(enumAt(node, "justify-content", getJustifyContent(), logger));
        setAlignContent(enumAt(node, "align-content", getAlignContent(), logger));
        if (auto text = node->getValueStringRaw("column-gap", {}, logger); !text.empty())
            setColumnGap(gapOf(text));
        if (auto text = node->getValueStringRaw("row-gap", {}, logger); !text.empty())
            setRowGap(gapOf(text));
    }
    ZRWidget::onInflate(info);
}

// Placement comes from the child's keys; the base's gravity placement does not apply.
void ZRGrid::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr)
        return;
    Logger& logger = loggerOf(info);
    int colStart = node->getValueInt("grid-column-start", getColStart(child), logger);
    int colEnd = node->getValueInt("grid-column-end", getColEnd(child), logger);
    int rowStart = node->getValueInt("grid-row-start", getRowStart(child), logger);
    int rowEnd = node->getValueInt("grid-row-end", getRowEnd(child), logger);
    const qk::ImmutableString areaName = node->getValueString("grid-area", {}, logger);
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
    const GridAlignSelf justify = enumAt(node, "justify-self", getJustifySelf(child), logger);
    const GridAlignSelf align = enumAt(node, "align-self", getAlignSelf(child), logger);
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
