#pragma once

#include "zr/model/item_source.h"
#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// The keywords of one enumeration given while the program runs, one row
// each, with check marks on the current value: radio marks for plain
// enums, check boxes for flag sets (a keyword is checked when all its bits
// are set). Keywords hidden from editors are hidden rows unless told
// otherwise. As a menu source it shows the four menu columns.
//
// UI thread only.
class ItemSourceEnumV : public ItemSource {
    ZR_TYPED_OBJECT(ItemSourceEnumV, ItemSource)

public:
    ItemSourceEnumV() = default;
    ~ItemSourceEnumV() override;

    void setEnumInfo(const VirtualEnumInfoI& info);
    void setCheckedValue(long long value);
    long long getCheckedValue() const { return checkedValue; }
    ItemIndex getIndexFromEnumValue(long long value) const;
    long long getEnumValue(const ItemIndex& index) const;
    void setIgnoreHideFlag(bool on);
    void setIsMenuSource(bool on);
    bool hasEnumInfo() const { return hasInfo; }

    ZRValue getValue(const ItemIndex& index, int column) override;
    uint32_t getFlags(const ItemIndex& index) override;
    int getNumColumns() override { return isMenuSource ? 4 : 1; }
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    ItemIndex getIndexChild(int row, const ItemIndex& parent) override;
    ItemIndex getIndexNext(const ItemIndex& index) override;
    ItemIndex getIndexPrev(const ItemIndex& index) override;
    ItemIndex getIndexParent(const ItemIndex& index) override;
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override;
    ItemIndex getIndexLastChild(const ItemIndex& parent) override;
    int getNumChildren(const ItemIndex& index) override;
    bool getHasChildren(const ItemIndex& index) override;

private:
    const VirtualEnumInfoI* info() const { return hasInfo ? reinterpret_cast<const VirtualEnumInfoI*>(storage) : nullptr; }
    bool isRow(const ItemIndex& index) const { return hasInfo && index.source == this && index.isValid() && !index.isRoot() && index.row < count; }
    bool isRootOf(const ItemIndex& index) const { return index.source == this && index.isRoot(); }
    ItemIndex rowIndex(int row) { return hasInfo && row >= 0 && row < count ? ItemIndex{0, this, row, 0} : ItemIndex::kInvalidIndex; }
    void dropInfo();

    // A copy of the caller's information; every implementation is a table
    // reference, at most a few pointers.
    alignas(void*) unsigned char storage[4 * sizeof(void*)] = {};
    int32_t count = 0;
    long long checkedValue = 0;
    bool hasInfo = false;
    bool isFlags = false;
    bool isMenuSource = false;
    bool ignoreHideFlag = false;
};

} // namespace zr
