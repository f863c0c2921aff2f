#pragma once

#include "zr/model/item_source.h"
#include "zra/presets/preset_records.h"

#include <functional>
#include <string>
#include <vector>

namespace zra {

class PresetIndex;

// The library's banks as a tree for the preset browser. Ids: 1 is the
// all-presets row, 2 the favourites row, bank n is n + 16. In banks-only
// mode the two fixed rows are left out and so are read-only top banks.
// Works on a copy of the banks, so a stale index answers harmlessly.
class BankTreeSource : public zr::ItemSource {
    ZR_TYPED_OBJECT(BankTreeSource, zr::ItemSource)

public:
    static constexpr uint64_t kAllId = 1, kFavouritesId = 2, kFirstBankId = 16;

    bool banksOnly = false;
    std::function<void(int bank, const std::string& newName)> onRename;
    std::string protectedBank;
    std::vector<BankRec> banks;
    std::vector<int> topBanks;

    ~BankTreeSource() override;

    void setIndex(const PresetIndex* index);
    // The row of a scope: -2 favourites, other negatives all presets, n bank n.
    zr::ItemIndex indexOfBank(int scope);
    // The bank an item shows, or -1.
    int bankOf(const zr::ItemIndex& index) const;
    // The scope a row id stands for at any depth of the tree: -1 for the
    // all-presets row and unknown ids, -2 for the favourites row.
    int scopeOfId(uint64_t id) const;

    zr::ZRValue getValue(const zr::ItemIndex& index, int column) override;
    uint32_t getFlags(const zr::ItemIndex& index) override;
    zr::ZRID getID(const zr::ItemIndex& index) override { return index.id; }
    zr::ItemIndex getIndexChild(int row, const zr::ItemIndex& parent) override;
    zr::ItemIndex getIndexNext(const zr::ItemIndex& index) override;
    zr::ItemIndex getIndexPrev(const zr::ItemIndex& index) override;
    zr::ItemIndex getIndexParent(const zr::ItemIndex& index) override;
    zr::ItemIndex getIndexFirstChild(const zr::ItemIndex& parent) override { return getIndexChild(0, parent); }
    zr::ItemIndex getIndexLastChild(const zr::ItemIndex& parent) override;
    int getNumChildren(const zr::ItemIndex& index) override;
    bool getHasChildren(const zr::ItemIndex& index) override { return getNumChildren(index) > 0; }

    // The row text: a bank's name with its preset count (and slot count).
    std::string textOf(const zr::ItemIndex& index) const;

private:
    // The fixed rows appear once there is a bank to show.
    int fixedRows() const { return banksOnly || banks.empty() ? 0 : 2; }
    bool mine(const zr::ItemIndex& index) const { return index.source == this && index.row >= 0; }
    // The item of bank n at the given row among its siblings.
    zr::ItemIndex bankItem(int bank, int row) { return zr::ItemIndex{uint64_t(bank) + kFirstBankId, this, row, 0}; }
    // Child banks of an item: topBanks at the root, a bank's children below it.
    const std::vector<int>* childBanks(const zr::ItemIndex& index) const;
    int rowAmongSiblings(int bank) const;
};

} // namespace zra
