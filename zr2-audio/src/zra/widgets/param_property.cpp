/*
 * Turns a node's "param" keyword into a parameter id using the current table, so the matching
 * descriptor must be current during inflation.
 */
#include "zra/widgets/param_property.h"

#include "zr/resource/inflate/inflate_steps.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"
#include "zra/widgets/param_keywords.h"

namespace zra {

int64_t paramIdFromNode(const zr::InflateInfo& info, int64_t current) {
    if (info.node == nullptr) return current;
    const qk::ImmutableString keyword = info.node->getValueString("param", {}, zr::inflationLogger(info));
    // An empty keyword counts as absent and keeps the id.
    if (keyword.empty()) return current;
    const ParamEnumTable& table = paramEnumTable();
    const int i = table.indexOfKeyword(keyword.view());
    return i >= 0 ? table.values[size_t(i)] : -1;
}

} // namespace zra
