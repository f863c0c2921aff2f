/*
 * Supplies the preset list with its rows and texts and tells the viewers when either changes. The
 * rows stay in a vector the caller owns, and the source only holds a span over it, so new rows go
 * in through resetTo. Texts are made on demand from the row and the index.
 */
#include "zra/presets/preset_list_source.h"

#include "zra/presets/preset_index.h"

namespace zra {

PresetListSource::~PresetListSource() { invokeBeforeSourceDelete(); }

void PresetListSource::resetTo(std::vector<PresetRow>& rows, std::vector<PresetRow>&& next) {
    invokeBeforeSourceReset();
    rows = std::move(next);
    // The move can give the vector another buffer, so the span is taken again before viewers read
    // the new rows.
    span = std::span<const PresetRow>(rows.data(), rows.size());
    invokeAfterSourceReset();
}

void PresetListSource::refreshAll() {
    if (span.empty()) return;
    invokeAfterItemDataChanged(getRootIndex(), zr::RowDataChange{zr::RowRange{0, int32_t(span.size()) - 1}});
}

std::string PresetListSource::textOf(const zr::ItemIndex& item) const {
    const PresetRow* row = rowOf(item);
    if (row == nullptr || index == nullptr) return {};
    // No valid preset means an empty slot. Without a bank label, slot 0 reads "1  -".
    if (row->preset < 0 || size_t(row->preset) >= index->presets.size()) {
        const bool labelled = row->bank >= 0 && size_t(row->bank) < index->banks.size() &&
                              index->banks[size_t(row->bank)].slotted() &&
                              index->banks[size_t(row->bank)].layout->slotLabel;
        const std::string label = labelled ? index->banks[size_t(row->bank)].layout->slotLabel(row->slot)
                                           : std::to_string(row->slot + 1);
        return label + "  -";
    }
    std::string text = index->title(row->preset);
    if (text.empty()) text = "(unnamed)";
    const int own = index->presets[size_t(row->preset)].bank;
    if (searchMode && own >= 0 && size_t(own) < index->banks.size()) text += "   " + index->banks[size_t(own)].path;
    return text;
}

zr::ZRValue PresetListSource::getValue(const zr::ItemIndex& item, int column) {
    if (column != 0) return {};
    return zr::ZRValue(qk::ImmutableString(textOf(item)));
}

} // namespace zra
