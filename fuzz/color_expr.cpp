// Reads arbitrary bytes as resource text and evaluates every node as a colour
// expression: references, loops and nesting must all end, and every failure
// must come back as false.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zr/resource/parser/color_expr.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/logger.h"

namespace {

void evalAll(zr::ZRNode* node, zr::Logger& logger) {
    for (zr::ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        qk::Color color;
        (void)zr::ColorExpr::eval(color, child, logger, 0);
        evalAll(child, logger);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No sinks: every message is dropped.
    static zr::Logger logger(qk::ImmutableString("fuzz"), zr::LogLevel::Never);
    zr::ZRNode tree;
    if (!tree.readStringData(std::string_view(reinterpret_cast<const char*>(data), size), zr::NodeReadFlags::None,
                             logger))
        return 0;
    evalAll(&tree, logger);
    return 0;
}
