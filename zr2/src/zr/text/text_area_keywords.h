/*
 * Gives TextFormatType its keyword table, "none" as 0 through "ansi" as 4, one name per value and
 * no flag combinations.
 */
#pragma once

#include "zr/resource/property/enum_info.h"
#include "zr/text/zr_text_area.h"

namespace zr {

template <> struct EnumInfoDef<TextFormatType> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "none"}, {0, 1, "minecraft"}, {0, 2, "bbcode"}, {0, 3, "discord"}, {0, 4, "ansi"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
