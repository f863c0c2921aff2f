#pragma once

#include "zr/layout/flex_enums.h"
#include "zr/layout/flex_layout.h"
#include "zr/layout/zr_layout_container.h"

#include <cstdint>

namespace zr {

// Flex settings of one child, stored as the child's parent-layout value. Low
// to high: grow and shrink (unsigned 8.8 fixed point, 16 bits each), basis
// (signed 16 bits, -1 auto), order (signed 12 bits), align self (4 bits).
using FlexItemData = uint64_t;
inline constexpr FlexItemData kDefaultFlexItemData = 0xffff01000000ull; // shrink 1, basis auto

// Lays out its children along one axis, optionally wrapping onto lines.
class ZRFlexBox : public ZRLayoutContainer {
    ZR_TYPED_OBJECT(ZRFlexBox, ZRLayoutContainer)

public:
    ZRFlexBox();
    ~ZRFlexBox() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    void setDirection(FlexDirection direction);
    void setWrap(FlexWrap wrap);
    void setJustifyContent(FlexJustify justify);
    void setAlignItems(FlexAlignItems align);
    void setAlignContent(FlexAlignContent align);
    FlexDirection getDirection() const { return FlexDirection(field(kDirectionShift, 2)); }
    FlexWrap getWrap() const { return FlexWrap(field(kWrapShift, 2)); }
    FlexJustify getJustifyContent() const { return FlexJustify(field(kJustifyShift, 3)); }
    FlexAlignItems getAlignItems() const { return FlexAlignItems(field(kAlignItemsShift, 3)); }
    FlexAlignContent getAlignContent() const { return FlexAlignContent(field(kAlignContentShift, 3)); }
    bool isMainAxisHorizontal() const { return (int(getDirection()) & 2) == 0; }

    // Gaps are design units, stored in 16 bits.
    void setMainGap(int gap) { setGap(mainGap, gap); }
    void setCrossGap(int gap) { setGap(crossGap, gap); }
    int getMainGap() const { return mainGap; }
    int getCrossGap() const { return crossGap; }

    // Per-child data; a child without data reads as the default data.
    static FlexItemData getItemData(ZRWidget* child) { return itemData(child, kDefaultFlexItemData); }
    // Factors are clamped to 0 ... 65533/256.
    static void setFlexGrow(ZRWidget* child, float grow);
    static void setFlexShrink(ZRWidget* child, float shrink);
    // Keeps the low 16 bits; -1 means the preferred size.
    static void setFlexBasis(ZRWidget* child, int basis);
    static void setAlignSelf(ZRWidget* child, FlexAlignSelf align);
    static void setOrder(ZRWidget* child, int order);
    static float getFlexGrow(ZRWidget* child);
    static float getFlexShrink(ZRWidget* child);
    static int getFlexBasis(ZRWidget* child);
    static FlexAlignSelf getAlignSelf(ZRWidget* child);
    static int getOrder(ZRWidget* child);

    std::string_view cssTypeName() const override { return "ZRFlexBox"; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onInflate(const InflateInfo& info) override;
    void onInflateChild(ZRWidget* child, const InflateInfo& info) override;

protected:
    void layoutChildren(SizeConstraints constraints) override;

private:
    static constexpr int kDirectionShift = 1, kWrapShift = 3, kJustifyShift = 5, kAlignItemsShift = 8,
                         kAlignContentShift = 11;

    static void setItemField(ZRWidget* child, int shift, int bits, int64_t value) {
        setItemBits(child, kDefaultFlexItemData, shift, bits, value);
    }
    // `forLayout`: pixel bases include the child's outer inset and items are sorted by order.
    void collectItems(SizeConstraints constraints, bool forLayout, FlexItemList& items);
    void placeItems(FlexItemList& items, const qk::RectT<int>& box);

    int16_t mainGap = 0;
    int16_t crossGap = 0;
};

} // namespace zr
