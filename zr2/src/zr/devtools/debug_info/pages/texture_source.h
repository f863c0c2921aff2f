#pragma once

#include "zr/model/item_source_vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// One texture of the vector renderer as the textures page lists it.
struct TextureSourceItem {
    uint16_t handle = 0xFFFF;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytes = 0;
    uint32_t format = 0;
    bool operator==(const TextureSourceItem&) const = default;
};

// Memory of a texture: 4 x 4 blocks of 16 bytes for block-compressed ones,
// else its texels.
uint32_t textureBytes(int32_t width, int32_t height, uint32_t format);
// The format's name, "?" for an unknown one.
std::string_view textureFormatName(uint32_t format);
// Kilobytes rounded up with thousands separators, as "1,024 kB".
std::string formatKilobytes(uint64_t bytes);

// Orders textures by a column's key (format, memory, area or handle), equal
// keys by handle ascending.
struct TextureSortLess {
    int column = -1;
    bool descending = false;
    bool operator()(const TextureSourceItem& a, const TextureSourceItem& b) const;
};

// The live textures of the current vector-renderer context, sortable by
// any column; update() rebuilds the rows only when something changed.
//
// UI thread only.
class TextureSource : public ItemSourceVectorT<TextureSourceItem> {
    ZR_TYPED_OBJECT(TextureSource, ItemSourceVectorT<TextureSourceItem>)

public:
    static constexpr int kColumns = 4;

    // True when the list changed.
    bool update();
    // Takes these items as the rows, sorted, when they differ from them.
    bool setItems(std::vector<TextureSourceItem> fresh);
    void sortItems(std::vector<TextureSourceItem>& list) const;
    ItemIndex findTexture(uint16_t handle);
    uint16_t getTexture(const ItemIndex& index) const;
    uint64_t getTotalBytes() const;
    size_t size() const { return items.size(); }

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return kColumns; }
    void getColumnParams(int column, ColumnParameters& params) override;
    bool canSort() override { return true; }
    bool sort(SortOrder order, int column) override;

private:
    // Sorts the scratch list and takes it when it differs from the rows.
    bool adoptScratch();

    std::vector<TextureSourceItem> scratch;
    SortOrder sortOrder = SortOrder::None;
    int32_t sortColumn = 0;
};

} // namespace zr
