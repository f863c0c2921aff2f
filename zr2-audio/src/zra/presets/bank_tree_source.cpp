/*
 * Shows a flat vector of banks, linked by parent and child positions, as a tree of items. An
 * item's id is the bank's position plus kFirstBankId, so it holds its meaning only until the next
 * setIndex, which swaps the banks between the two reset calls. Going down, getIndexChild turns a
 * row into a bank; going up, rowAmongSiblings turns a bank back into its row. Both have to shift
 * the root's rows by the same fixedRows().
 */
#include "zra/presets/bank_tree_source.h"

#include "zra/presets/preset_index.h"

#include <algorithm>

namespace zra {

BankTreeSource::~BankTreeSource() { invokeBeforeSourceDelete(); }

void BankTreeSource::setIndex(const PresetIndex* index) {
    invokeBeforeSourceReset();
    banks = index != nullptr ? index->banks : std::vector<BankRec>{};
    topBanks.clear();
    // A bank left out here stays in banks, so ids and scopes keep their numbers. banksOnly is read
    // at this point: a change to it needs another setIndex to reach topBanks.
    for (size_t n = 0; n < banks.size(); ++n)
        if (banks[n].parent < 0 && !(banksOnly && !banks[n].writable())) topBanks.push_back(int(n));
    invokeAfterSourceReset();
}

int BankTreeSource::bankOf(const zr::ItemIndex& index) const {
    if (!mine(index) || index.id == zr::ItemIndex::kRootId || index.id < kFirstBankId) return -1;
    const uint64_t n = index.id - kFirstBankId;
    return n < banks.size() ? int(n) : -1;
}

const std::vector<int>* BankTreeSource::childBanks(const zr::ItemIndex& index) const {
    if (!mine(index)) return nullptr;
    if (index.id == zr::ItemIndex::kRootId) return &topBanks;
    const int bank = bankOf(index);
    return bank >= 0 ? &banks[size_t(bank)].children : nullptr;
}

int BankTreeSource::rowAmongSiblings(int bank) const {
    const int parent = banks[size_t(bank)].parent;
    // A parent position beyond the vector counts as top here, but setIndex lists only negative
    // parents in topBanks, so such a bank is not found and gets -1.
    const bool top = parent < 0 || size_t(parent) >= banks.size();
    const std::vector<int>& siblings = top ? topBanks : banks[size_t(parent)].children;
    const auto it = std::find(siblings.begin(), siblings.end(), bank);
    if (it == siblings.end()) return -1;
    // With the two fixed rows shown, the first top bank is at row 2; below the root nothing is
    // added.
    return int(it - siblings.begin()) + (top ? fixedRows() : 0);
}

zr::ItemIndex BankTreeSource::indexOfBank(int scope) {
    if (scope < 0) {
        if (fixedRows() == 0) return zr::ItemIndex::kInvalidIndex;
        return scope == -2 ? zr::ItemIndex{kFavouritesId, this, 1, 0} : zr::ItemIndex{kAllId, this, 0, 0};
    }
    if (size_t(scope) >= banks.size()) return zr::ItemIndex::kInvalidIndex;
    const int row = rowAmongSiblings(scope);
    return row >= 0 ? bankItem(scope, row) : zr::ItemIndex::kInvalidIndex;
}

std::string BankTreeSource::textOf(const zr::ItemIndex& index) const {
    if (mine(index) && index.id == kFavouritesId) return "Favourites";
    const int bank = bankOf(index);
    // Whatever is neither the favourites row nor a bank takes this text, an id past the end
    // included.
    if (bank < 0) return "All Presets";
    const BankRec& b = banks[size_t(bank)];
    std::string text = b.name;
    // 12 presets in a layout of 128 slots read "Name  12/128"; a bank without slots shows the bare
    // count, and none at all when it is empty.
    if (b.slotted())
        text += "  " + std::to_string(b.presets.size()) + "/" + std::to_string(b.layout->slots);
    else if (!b.presets.empty())
        text += "  " + std::to_string(b.presets.size());
    return text;
}

zr::ZRValue BankTreeSource::getValue(const zr::ItemIndex& index, int column) {
    if (!mine(index) || column != 0) return {};
    return zr::ZRValue(qk::ImmutableString(textOf(index)));
}

uint32_t BankTreeSource::getFlags(const zr::ItemIndex& index) {
    const int bank = bankOf(index);
    return bank >= 0 && !banks[size_t(bank)].children.empty() ? uint32_t(zr::MayHaveChildren) : 0u;
}

zr::ItemIndex BankTreeSource::getIndexChild(int row, const zr::ItemIndex& parent) {
    const std::vector<int>* children = childBanks(parent);
    if (children == nullptr || row < 0) return zr::ItemIndex::kInvalidIndex;
    const bool root = parent.id == zr::ItemIndex::kRootId;
    if (root && row < fixedRows()) return zr::ItemIndex{row == 0 ? kAllId : kFavouritesId, this, row, 0};
    // Takes the fixed rows off again: row 3 at the root with two of them is topBanks[1]. The row
    // is known not to be negative here, so the cast is sound.
    const size_t k = size_t(row - (root ? fixedRows() : 0));
    return k < children->size() ? bankItem((*children)[k], row) : zr::ItemIndex::kInvalidIndex;
}

zr::ItemIndex BankTreeSource::getIndexParent(const zr::ItemIndex& index) {
    if (!mine(index) || index.id == zr::ItemIndex::kRootId) return zr::ItemIndex::kInvalidIndex;
    const int bank = bankOf(index);
    const int parent = bank >= 0 ? banks[size_t(bank)].parent : -1;
    // The fixed rows and the top banks both hang from the root.
    if (parent < 0 || size_t(parent) >= banks.size()) return getRootIndex();
    return indexOfBank(parent);
}

zr::ItemIndex BankTreeSource::getIndexNext(const zr::ItemIndex& index) {
    const zr::ItemIndex parent = getIndexParent(index);
    // Past the last row getIndexChild gives the invalid index, which ends a walk over the
    // siblings; getIndexPrev ends the same way at row -1.
    return parent.source == this ? getIndexChild(index.row + 1, parent) : zr::ItemIndex::kInvalidIndex;
}

zr::ItemIndex BankTreeSource::getIndexPrev(const zr::ItemIndex& index) {
    const zr::ItemIndex parent = getIndexParent(index);
    return parent.source == this ? getIndexChild(index.row - 1, parent) : zr::ItemIndex::kInvalidIndex;
}

zr::ItemIndex BankTreeSource::getIndexLastChild(const zr::ItemIndex& parent) {
    // Without children this asks for row -1, which is the invalid index.
    return getIndexChild(getNumChildren(parent) - 1, parent);
}

int BankTreeSource::getNumChildren(const zr::ItemIndex& index) {
    const std::vector<int>* children = childBanks(index);
    if (children == nullptr) return 0;
    return int(children->size()) + (index.id == zr::ItemIndex::kRootId ? fixedRows() : 0);
}

int BankTreeSource::scopeOfId(uint64_t id) const {
    if (id == kFavouritesId) return -2;
    // The first test keeps the subtraction from wrapping. Id 16 gives bank 0; ids 3 to 15 stand
    // for nothing and fall to -1.
    if (id < kFirstBankId || id - kFirstBankId >= banks.size()) return -1;
    return int(id - kFirstBankId);
}

} // namespace zra
