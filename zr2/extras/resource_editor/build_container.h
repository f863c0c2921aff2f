#pragma once

#include "zr/widget/zr_css_root_widget.h"

namespace zr {

// The widget the resource editor builds the edited widgets under: a style
// root of its own, so a preview sheet styles only them, and it takes no
// input, since the design surface above it handles the pointer.
class BuildContainer : public ZRCSSRootWidget {
    ZR_TYPED_OBJECT(BuildContainer, ZRCSSRootWidget)

public:
    BuildContainer();
    std::string_view cssTypeName() const override { return "BuildContainer"; }
};

} // namespace zr
