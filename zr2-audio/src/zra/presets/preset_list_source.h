#pragma once

#include "zr/model/item_source_span.h"
#include "zra/presets/preset_rows.h"

#include <functional>
#include <string>

namespace zra {

class PresetIndex;

// The preset browser's list: a flat source over the panel's rows. Search
// results name the bank each preset lies in; empty slots show their label.
class PresetListSource : public zr::ItemSourceSpanT<const PresetRow> {
    ZR_TYPED_OBJECT(PresetListSource, zr::ItemSourceSpanT<const PresetRow>)

public:
    const PresetIndex* index = nullptr;
    bool searchMode = false;
    int loadedPreset = -1;
    std::string favKey;
    std::function<void(int preset, const std::string& newName)> onRename;

    ~PresetListSource() override;

    // Moves `next` into `rows` and shows them, announced as one reset that
    // begins while the old rows are still in place.
    void resetTo(std::vector<PresetRow>& rows, std::vector<PresetRow>&& next);
    // The row a list index shows, or null.
    const PresetRow* rowOf(const zr::ItemIndex& item) const { return item.source == this ? itemOf(item) : nullptr; }
    std::string textOf(const zr::ItemIndex& item) const;
    // Tells the viewers that every row may show differently (the loaded
    // mark moved).
    void refreshAll();

    zr::ZRValue getValue(const zr::ItemIndex& item, int column) override;
};

} // namespace zra
