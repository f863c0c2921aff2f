#pragma once

#include "qk/string/immutable_string.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A widget that fills itself from resource text through the process's
// widgets reader.
class ZRResourceWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRResourceWidget, ZRWidget)

public:
    bool loadResourceFile(const qk::ImmutableString& path);
    bool loadResourceString(const qk::ImmutableString& text);
    // The name is for callers that have one; the text alone decides.
    bool loadResourceString(const qk::ImmutableString& text, const qk::ImmutableString& sourceName);

    // Told after every load whether it succeeded.
    virtual void onResourceLoad(bool ok) { (void)ok; }
    bool onEvent(const WidgetEvent&) override { return false; }
};

} // namespace zr
