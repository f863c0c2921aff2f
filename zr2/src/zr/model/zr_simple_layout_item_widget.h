#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

class ZRIcon;
class ZRLabel;

// The default cell of a row with an image or a sub-menu: an icon, a label
// and an arrow, laid out along x. Icon and arrow are shown only when used.
class ZRSimpleLayoutItemWidget : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRSimpleLayoutItemWidget, ZRBoxLayout)

public:
    ZRSimpleLayoutItemWidget(ZRID image, const qk::ImmutableString& text, bool hasSubSource);
    ~ZRSimpleLayoutItemWidget() override;

    std::string_view cssTypeName() const override { return "ZRSimpleLayoutItemWidget"; }
    void update(ZRID image, const qk::ImmutableString& text, bool hasSubSource);

    ZRIcon* getImageIcon() const { return image; }
    ZRLabel* getLabel() const { return label; }
    ZRIcon* getArrowIcon() const { return arrow; }

private:
    void detach(ZRWidget* child);

    ZRIcon* image;
    ZRLabel* label;
    ZRIcon* arrow;
};

} // namespace zr
