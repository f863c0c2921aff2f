#pragma once

#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

// The grip in a window's corner. The window it sits in does the resizing
// when it is dragged; the grip only says whether it may and how big it is.
class ZRResizer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRResizer, ZRWidget)

public:
    static constexpr int kSizeDesign = 16;

    std::string_view cssTypeName() const override { return "ZRResizer"; }
    bool isResizingEnabled() const { return resizing; }
    // While the grip holds the capture, a change is told as a Changed
    // whose in-progress flag is the new setting.
    void setIsResizeEnabled(bool on);
    // Taking and losing the capture start and end a resize: told as a
    // Changed with the in-progress flag set, then clear.
    void onCaptureChanged(bool captured) override;

    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        const int s = std::max(1, dimConv().scaleInt(kSizeDesign));
        PreferredSize size;
        size.minWidth = size.prefWidth = size.maxWidth = s;
        size.minHeight = size.prefHeight = size.maxHeight = s;
        return size;
    }

private:
    void sendChanged(bool inProgress);

    bool resizing = true;
};

} // namespace zr
