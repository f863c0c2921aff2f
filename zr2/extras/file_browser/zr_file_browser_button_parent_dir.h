#pragma once

#include "qk/string/immutable_string.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"

namespace zr {

// The button beside a file browser that goes up one folder: its text is
// the group's path, and a click tells the group the parent folder.
class ZRFileBrowserButtonParentDir : public ZRButton {
    ZR_TYPED_OBJECT(ZRFileBrowserButtonParentDir, ZRButton)

public:
    static constexpr ZRID kButtonClass = 0x3710FB43;
    static constexpr ZRID kIconClass = 0x2493D73B;

    ZRFileBrowserButtonParentDir();
    ~ZRFileBrowserButtonParentDir() override;

    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
    bool onEvent(const WidgetEvent& event) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override {
        ZRButton::onPaddingRectChanged(oldPaddingRect);
    }
    void setText(const qk::ImmutableString& text) override { path = text; }
    qk::ImmutableString getText() const override { return path; }
    ZRIcon& getIcon() { return icon; }

private:
    ZRIcon icon;
    qk::ImmutableString path;
};

} // namespace zr
