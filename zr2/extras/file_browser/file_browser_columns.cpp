/*
 * Builds a column bit mask by case-sensitive keyword search.
 */
#include "file_browser/file_browser_columns.h"

namespace zr {

uint32_t fileBrowserColumnsFromText(std::string_view text) {
    // The order must follow the enum's bits: "name size" sets bits 0 and 2, giving 5.
    static constexpr std::string_view kWords[kFileBrowserColumnCount] = {"name", "ext", "size", "modified",
                                                                         "created"};
    uint32_t flags = 0;
    for (int column = 0; column < kFileBrowserColumnCount; ++column)
        if (text.find(kWords[column]) != std::string_view::npos) flags |= 1u << column;
    return flags;
}

} // namespace zr
