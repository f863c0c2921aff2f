#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>
#include <string_view>

namespace zr {

// The columns a file browser shows, one bit a column in column order.
enum class FileBrowserColumnVisibility : uint32_t {
    None = 0,
    Name = 1,
    Ext = 2,
    Size = 4,
    Modified = 8,
    Created = 16,
    All = 31,
};

template <> struct EnumInfoDef<FileBrowserColumnVisibility> {
    static constexpr uint64_t kHidden = EnumInfoEntry::Hidden;
    static constexpr uint64_t kHiddenNever = EnumInfoEntry::Hidden | EnumInfoEntry::NeverWritten;
    static constexpr EnumInfoEntry kInfo[] = {
        {kHidden, 0, "none"}, {0, 1, "name"},     {0, 2, "ext"},         {0, 4, "size"},
        {0, 8, "modified"},   {0, 16, "created"}, {kHiddenNever, 1, ""}, {kHiddenNever, 31, "all"},
    };
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

inline constexpr int kFileBrowserColumnCount = 5;

// The column flags a resource's "columns" text asks for: each column whose
// keyword occurs anywhere in the text ("sizes" counts as "size").
uint32_t fileBrowserColumnsFromText(std::string_view text);

} // namespace zr
