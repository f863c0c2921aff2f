#pragma once

#include "zr/file/zr_id.h"

#include <string_view>

namespace zr {

// The id of a resource name (keywords, language keys, tree names).
constexpr ZRID resourceId(std::string_view name) {
    return makeZRID(name);
}

} // namespace zr
