#pragma once

#include "zr/model/item_source_viewer.h"

namespace zr::test {

// A widget builder for tests that only need cells: no row updates, no
// editors, no companions.
class CellsOnlyBuilder : public ItemWidgetBuilder {
public:
    void updateItemRowWidget(ItemSource*, uint32_t, const ItemIndex&, ZRWidget*, ItemSourceViewer*) override {}
    ZRWidget* createEditorWidget(ItemSource*, const ItemIndex&, int, ItemSourceViewer*) override { return nullptr; }
    bool commitEditorValue(ItemSource*, const ItemIndex&, int, ZRWidget*) override { return false; }
    bool hasRowCompanions() override { return false; }
    uint32_t getRowCompanions(ItemSource*, const ItemIndex&, ItemSourceViewer*) override { return 0; }
    ZRWidget* createRowCompanionWidget(ItemSource*, const ItemIndex&, uint32_t, ZRWidget*, ItemSourceViewer*) override {
        return nullptr;
    }
};

} // namespace zr::test
