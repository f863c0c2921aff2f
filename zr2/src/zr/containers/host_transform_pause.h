#pragma once

#include "zr/resource/property/property_value_types.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Gives a widget the identity render transform for as long as it lives and
// then its own back, so positions measured meanwhile are untransformed
// ones. Nothing for a widget without a transform, or one that is gone by
// the end.
class HostTransformPause {
public:
    explicit HostTransformPause(ZRWidget* host) {
        const RenderTransform* t = host != nullptr ? host->getRenderTransform() : nullptr;
        if (t == nullptr) return;
        saved = *t;
        widget = host;
        host->setRenderTransform(RenderTransform{});
    }
    ~HostTransformPause() {
        if (ZRWidget* w = widget.get()) w->setRenderTransform(saved);
    }
    HostTransformPause(const HostTransformPause&) = delete;
    HostTransformPause& operator=(const HostTransformPause&) = delete;

private:
    WidgetSafePtr widget;
    RenderTransform saved;
};

} // namespace zr
