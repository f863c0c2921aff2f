#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/model/item_source_vector.h"

namespace zr {

// One computed CSS value of the inspected widget.
struct CSSComputedRow {
    qk::ImmutableString name;
    qk::ImmutableString value;
    bool isColor = false;
    qk::Color color;
};

// The computed CSS values of a widget, one row per property, narrowed to
// the rows whose name or value contains the filter. A snapshot taken by
// setWidget. UI thread only.
class ItemSourceCSSComputed : public ItemSourceVectorT<CSSComputedRow> {
    ZR_TYPED_OBJECT(ItemSourceCSSComputed, ItemSourceVectorT<CSSComputedRow>)

public:
    ItemSourceCSSComputed() = default;
    ~ItemSourceCSSComputed() override;

    // Rebuilds the rows; null leaves none.
    void setWidget(ZRWidget* widget);
    void setFilter(const qk::ImmutableString& text) { filter = text; }
    const qk::ImmutableString& getFilter() const { return filter; }

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 2; }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;

private:
    qk::ImmutableString filter;
};

} // namespace zr
