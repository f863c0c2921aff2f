/*
 * Lists the images of the current vector-renderer context as table rows. New rows, from update()
 * or setItems(), are gathered in a scratch list, sorted in the current order and compared with the
 * shown rows; viewers see a reset only if the two differ. sort() remembers its order and column,
 * so later updates keep them.
 */
#include "zr/devtools/debug_info/pages/texture_source.h"

#include "qk/string/format.h"
#include "vg/vg_context.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <tuple>

namespace zr {

namespace {

// Position of "BC7" in kFormatNames; textureBytes() uses it to count blocks instead of texels.
constexpr uint32_t kBC7 = 4;
constexpr std::string_view kFormatNames[] = {"A8", "RGBA8", "R16F", "RG8", "BC7"};
constexpr const char* kHeaders[] = {"Name", "Size", "Memory", "Format"};

// Keys are widened to 64 bits so that a large area, such as 65536 x 65536, does not overflow.
// Column 0 and the default -1 both fall through to the handle.
uint64_t sortKey(const TextureSourceItem& item, int column) {
    switch (column) {
    case 3: return item.format;
    case 2: return item.bytes;
    case 1: return uint64_t(int64_t(item.width) * int64_t(item.height));
    default: return item.handle;
    }
}

uint32_t bytesPerTexel(uint32_t format) {
    switch (format) {
    case 1: return 4;
    case 2:
    case 3: return 2;
    default: return 1;
    }
}

} // namespace

uint32_t textureBytes(int32_t width, int32_t height, uint32_t format) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    // Sides are rounded up to whole blocks: 5 x 5 in BC7 is 2 x 2 blocks, 64 bytes, while in RGBA8
    // it is 100. Even the largest 32-bit sides at 4 bytes a texel fit in 64 bits.
    const uint64_t bytes = format == kBC7 ? (h + 3) / 4 * ((w + 3) / 4) * 16 : w * h * bytesPerTexel(format);
    // Capped rather than wrapped, since an item stores its size in 32 bits.
    return uint32_t(std::min<uint64_t>(bytes, UINT32_MAX));
}

std::string_view textureFormatName(uint32_t format) {
    return format < std::size(kFormatNames) ? kFormatNames[format] : std::string_view("?");
}

std::string formatKilobytes(uint64_t bytes) {
    const std::string digits = std::to_string((bytes + 1023) / 1024);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 2,500,000 bytes round up to
        // 2442, and at i = 1 three digits are left, giving "2,442 kB". One byte gives "1 kB", zero
        // "0 kB".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + " kB";
}

bool TextureSortLess::operator()(const TextureSourceItem& a, const TextureSourceItem& b) const {
    const uint64_t ka = sortKey(a, column), kb = sortKey(b, column);
    // The tie-break ignores the direction. std::sort is not stable, so without it equal textures
    // could swap places between updates and look like a change.
    if (ka == kb) return a.handle < b.handle;
    return descending ? ka > kb : ka < kb;
}

void TextureSource::sortItems(std::vector<TextureSourceItem>& list) const {
    TextureSortLess less;
    // With no order set, less keeps column -1 and sorts by handle ascending.
    if (sortOrder != SortOrder::None) {
        less.column = sortColumn;
        less.descending = sortOrder == SortOrder::Descending && sortColumn >= 0;
    }
    std::sort(list.begin(), list.end(), less);
}

bool TextureSource::update() {
    scratch.clear();
    // Without a context the scratch list stays empty, which clears the rows.
    if (vg::Context* ctx = ZRSystem::getCurrentVgContext()) {
        scratch.reserve(ctx->imageHandles.count);
        for (uint16_t i = 0; i < ctx->imageHandles.count; ++i) {
            const uint16_t handle = ctx->imageHandles.dense[i];
            const vg::Image& image = ctx->images[handle];
            scratch.push_back({handle, image.width, image.height, textureBytes(image.width, image.height, image.format),
                               image.format});
        }
    }
    return adoptScratch();
}

bool TextureSource::setItems(std::vector<TextureSourceItem> fresh) {
    scratch = std::move(fresh);
    return adoptScratch();
}

bool TextureSource::adoptScratch() {
    sortItems(scratch);
    // The comparison goes row by row and works because both lists are sorted by the same rule.
    if (scratch == items) return false;
    invokeBeforeSourceReset();
    // Swapping leaves the old rows in scratch, whose storage the next update() can reuse.
    items.swap(scratch);
    itemsChanged();
    invokeAfterSourceReset();
    return true;
}

bool TextureSource::sort(SortOrder order, int column) {
    // Stored before sorting, because sortItems() reads the order and column from these members.
    sortOrder = order;
    sortColumn = column;
    invokeBeforeItemsSort({});
    sortItems(items);
    itemsChanged();
    invokeAfterItemsSorted();
    return true;
}

ItemIndex TextureSource::findTexture(uint16_t handle) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].handle == handle) return makeRowIndex(int(i));
    return ItemIndex::kInvalidIndex;
}

uint16_t TextureSource::getTexture(const ItemIndex& index) const {
    const TextureSourceItem* item = itemOf(index);
    // 0xFFFF is also TextureViewer::kNone, so an invalid index reads as no texture.
    return item != nullptr ? item->handle : 0xFFFF;
}

uint64_t TextureSource::getTotalBytes() const {
    uint64_t total = 0;
    for (const TextureSourceItem& item : items) total += item.bytes;
    return total;
}

ZRValue TextureSource::getValue(const ItemIndex& index, int column) {
    const TextureSourceItem* item = itemOf(index);
    if (item == nullptr) return {};
    // This text is for display only; sorting uses the raw numbers, so "Texture 9" comes before
    // "Texture 10".
    switch (column) {
    case 0: return ZRValue(qk::sPrintf("Texture %d", int(item->handle)));
    case 1: return ZRValue(qk::sPrintf("%d x %d", int(item->width), int(item->height)));
    case 2: return ZRValue(qk::ImmutableString(formatKilobytes(item->bytes)));
    case 3: return ZRValue(qk::ImmutableString(textureFormatName(item->format)));
    default: return {};
    }
}

void TextureSource::getColumnParams(int column, ColumnParameters& params) {
    if (column >= 0 && column < kColumns) params.name = qk::ImmutableString(kHeaders[column]);
}

} // namespace zr
