#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr::css {

// Supplies the text of an imported sheet; false when it cannot.
using ImportResolver = bool (*)(void* userData, std::string_view url, qk::ImmutableString& outText);

struct CSSParseImport {
    qk::ImmutableString url;
    qk::ImmutableString text;
    bool resolved = false;
};

// What a parse reports besides the sheet, for callers that cache it.
struct CSSParseInfo {
    std::vector<qk::ImmutableString> urls;
    std::vector<CSSParseImport> imports;
    uint8_t usesContextVariables = 0;
};

} // namespace zr::css
