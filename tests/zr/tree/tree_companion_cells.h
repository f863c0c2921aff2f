#pragma once

#include "tree_fixture_cells.h"
#include "zr/model/item_source.h"

#include <map>

namespace zr::test {

// Gives chosen items a companion above and/or below their header, each a
// fixed cell of its own height; counts what it made.
class CompanionCells : public FixedCellBuilder {
public:
    struct Want {
        int above = 0, below = 0;
    };
    bool hasRowCompanions() override { return true; }
    uint32_t getRowCompanions(ItemSource*, const ItemIndex& index, ItemSourceViewer*) override {
        auto it = wants.find(index.id);
        if (it == wants.end()) return 0;
        return (it->second.above > 0 ? ItemSource::Above : 0u) | (it->second.below > 0 ? ItemSource::Below : 0u);
    }
    ZRWidget* createRowCompanionWidget(ItemSource*, const ItemIndex& index, uint32_t which, ZRWidget* reuse,
                                       ItemSourceViewer*) override {
        const Want w = wants[index.id];
        const int h = which == ItemSource::Above ? w.above : w.below;
        if (auto it = heights.find(reuse); it != heights.end() && it->second == h) return reuse;
        ++companionsMade;
        auto* cell = new FixedCell(h);
        heights[cell] = h;
        return cell;
    }
    std::map<uint64_t, Want> wants;
    std::map<const ZRWidget*, int> heights;
    int companionsMade = 0;
};

} // namespace zr::test
