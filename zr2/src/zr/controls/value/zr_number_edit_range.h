#pragma once

#include "zr/controls/value/zr_number_edit.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// A minimum and a maximum edited by two number edits side by side. The edit
// the user changes wins and the other follows, so the minimum never exceeds
// the maximum; each change is reported once as the composite's Changed.
template <typename ValueT> class ZRNumberEditRangeT : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRNumberEditRangeT<ValueT>, ZRBoxLayout)

public:
    using Range = qk::RangeT<ValueT>;

    ZRNumberEditRangeT();
    ~ZRNumberEditRangeT() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    void setValueRange(Range r);
    Range getValueRange() const { return {minEdit.getValueT(), maxEdit.getValueT()}; }
    void setFormatString(const qk::ImmutableString& format);
    const qk::ImmutableString& getFormatString() const { return minEdit.getFormatString(); }
    ZRNumberEditT<ValueT>& getMinEdit() { return minEdit; }
    ZRNumberEditT<ValueT>& getMaxEdit() { return maxEdit; }

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;

private:
    void sendChanged();

    ZRNumberEditT<ValueT> minEdit;
    ZRNumberEditT<ValueT> maxEdit;
};

extern template class ZRNumberEditRangeT<int>;
extern template class ZRNumberEditRangeT<double>;

class ZRNumberEditRangeInt : public ZRNumberEditRangeT<int> {
    ZR_TYPED_OBJECT(ZRNumberEditRangeInt, ZRNumberEditRangeT<int>)
};

class ZRNumberEditRangeFloat : public ZRNumberEditRangeT<double> {
    ZR_TYPED_OBJECT(ZRNumberEditRangeFloat, ZRNumberEditRangeT<double>)
};

} // namespace zr
