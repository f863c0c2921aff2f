#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A number field over T; dragging with the mouse may change the value.
template <typename T>
class ZRNumberEditT : public ZRWidget {
public:
    void setDraggable(bool on) { draggable = on; }
    bool isDraggable() const { return draggable; }
    void setFocusSelectAll(bool on) { focusSelectAll = on; }
    bool getFocusSelectAll() const { return focusSelectAll; }
    void setValue(int v) override { value = T(v); }
    int getValue() const override { return int(value); }
    void setValueDouble(double v) override { value = T(v); }
    double getValueDouble() const override { return double(value); }

private:
    T value = T();
    bool draggable = true;
    bool focusSelectAll = false;
};

class ZRNumberEditFloat : public ZRNumberEditT<double> {
    ZR_TYPED_OBJECT(ZRNumberEditFloat, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRNumberEditFloat"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }
};

class ZRNumberEditInt : public ZRNumberEditT<int> {
    ZR_TYPED_OBJECT(ZRNumberEditInt, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRNumberEditInt"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
};

} // namespace zr
