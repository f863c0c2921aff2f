#pragma once

#include "zr/widget/widget_fixture.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr::test {

// A widget that scrolls over a settable range on each axis and zooms within
// a settable range; scrollTo may go past the range unless asked to clamp.
class ScrollTarget : public ZRWidget {
public:
    ScrollTarget(int64_t maxX, int64_t maxY) {
        info.x.max = maxX;
        info.y.max = maxY;
        setRect(0, 0, 400, 400);
    }

    ScrollInfo getScrollInfo() const override { return info; }
    void scrollTo(qk::Vec2T<int64_t> p, bool clamp) override {
        if (clamp) {
            p.x = std::clamp(p.x, info.x.min, std::max(info.x.min, info.x.max));
            p.y = std::clamp(p.y, info.y.min, std::max(info.y.min, info.y.max));
        }
        info.x.position = p.x;
        info.y.position = p.y;
        ++scrollCalls;
    }
    ScrollOptions getScrollOptions() const override { return options; }
    ZoomInfo getZoomInfo() const override { return zoom; }
    void setZoom(const qk::Vec2T<double>& z, qk::Vec2T<int> anchor, bool) override {
        zoom.x.current = z.x;
        zoom.y.current = z.y;
        lastAnchor = anchor;
    }
    qk::Vec2T<int64_t> pos() const { return {info.x.position, info.y.position}; }

    ScrollInfo info;
    ScrollOptions options;
    ZoomInfo zoom;
    qk::Vec2T<int> lastAnchor;
    int scrollCalls = 0;
};

// A view whose children move by the scroll position.
class ScrollContainer : public ScrollTarget {
public:
    using ScrollTarget::ScrollTarget;
    qk::Vec2T<int> getChildTranslation() const override {
        return {-int(info.x.position), -int(info.y.position)};
    }
};

} // namespace zr::test
