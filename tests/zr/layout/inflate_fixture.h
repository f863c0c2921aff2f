#pragma once

#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {

// Reads a resource text and points an inflate record at its first node,
// with a plain widget as the target and a logger that keeps everything.
class InflateFixture : public WidgetFixture {
protected:
    InflateInfo infoFor(ZRNode& root, const char* text) {
        EXPECT_TRUE(root.readStringData(text, NodeReadFlags::None, logger));
        InflateInfo info;
        info.target = &target;
        info.node = root.getFirstChild();
        info.logger = &logger;
        return info;
    }
    Logger logger{qk::ImmutableString("test"), LogLevel::Trace};
    ZRWidget target;
};

} // namespace zr::test
