#pragma once

#include "zr/controls/zr_button.h"

namespace zr {

// The toggle button that opens and closes an expander. It stretches along
// its axis but never across it.
class ZRExpanderHeader : public ZRButton {
    ZR_TYPED_OBJECT(ZRExpanderHeader, ZRButton)

public:
    ZRExpanderHeader();
    ~ZRExpanderHeader() override;

    std::string_view cssTypeName() const override { return "ZRExpanderHeader"; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
};

} // namespace zr
