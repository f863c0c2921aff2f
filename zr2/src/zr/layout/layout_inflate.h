#pragma once

#include "qk/string/immutable_string.h"
#include "qk/string/number_text.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/enum_info.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"

#include <cstdlib>
#include <string>

namespace zr {

// Small readers shared by the layout containers' inflation.
inline Logger& inflateLogger(const InflateInfo& info) { return info.logger ? *info.logger : systemLogger(); }

// The keyword at `key`, or `current` when it is absent or unknown.
template <class E> E inflateEnum(ZRNode* node, const char* key, E current, Logger& logger) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    if (text.empty())
        return current;
    bool found = false;
    return EnumInfo<E>::fromString(text.view(), current, found);
}

// A gap as written, in design units; text that is no number gives 0.
inline int inflateGap(const qk::ImmutableString& text) {
    float gap = 0;
    qk::readNumber(text.view(), gap);
    return int(gap);
}

} // namespace zr
