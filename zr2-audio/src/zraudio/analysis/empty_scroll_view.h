#pragma once

#include "zr/containers/zr_scroll_container_base.h"
#include "zr/containers/zr_scroll_container_root.h"

namespace zr {

// A scroll view with an empty scroll root and no content of its own yet:
// what the analysis views share until they draw and scroll their plots.
// Not a typed class itself, so each view keeps the scroll base as parent.
class EmptyScrollView : public ZRScrollContainerBase {
public:
    EmptyScrollView();
    ~EmptyScrollView() override;

    bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                       qk::Vec2T<int>& maxViewport) override;
    qk::Vec2T<int> getContentSize() override { return {0, 0}; }

private:
    ZRScrollContainerRoot root;
};

} // namespace zr
