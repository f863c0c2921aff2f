/*
 * Declares a list box whose rows live in one layout held by value. The overrides hand that layout
 * to the base class and forward row settings to it.
 */
#pragma once

#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_box_layout.h"

namespace zr {

// The plain list box: rows that the application adds itself, in one
// list box layout.
class ZRListBox : public ZRListBoxBase {
    ZR_TYPED_OBJECT(ZRListBox, ZRListBoxBase)

public:
    ZRListBox();
    ~ZRListBox() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRListBox"; }

    void setPaintRowSpaces(bool on) override;
    void onRowSpacingChanged(int spacing) override;
    ZRWidget* internalGetRowLayout() override { return &listLayout; }
    // The base calls this around its column validation; this box holds nothing back.
    void suspendContentLayout(bool) override {}
    void setRowDistribution(LayoutDistribution distribution) { listLayout.setMainAxisDistribution(distribution); }
    LayoutDistribution getRowDistribution() const { return listLayout.getMainAxisDistribution(); }
    ZRListBoxLayout& getListLayout() { return listLayout; }

    void onInflate(const InflateInfo& info) override;

private:
    // Destroyed before the base class part, so the base destructor must not use it.
    ZRListBoxLayout listLayout;
};

} // namespace zr
