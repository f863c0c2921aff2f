#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// An icon drawn from a CSS icon class; one class at a time.
class ZRIcon : public ZRWidget {
    ZR_TYPED_OBJECT(ZRIcon, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRIcon"; }
    // 0 shows no icon.
    void setIconClass(ZRID cls) {
        if (cls == iconClass) return;
        if (iconClass != 0) removeCSSClass(iconClass);
        iconClass = cls;
        if (iconClass != 0) addCSSClass(iconClass);
    }
    ZRID getIconClass() const { return iconClass; }
    // The size CSS gives it, neither smaller nor larger.
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override {
        PreferredSize s = ZRWidget::onCalculatePreferredSize(constraints);
        s.minWidth = s.maxWidth = s.prefWidth;
        s.minHeight = s.maxHeight = s.prefHeight;
        return s;
    }

private:
    ZRID iconClass = 0;
};

} // namespace zr
