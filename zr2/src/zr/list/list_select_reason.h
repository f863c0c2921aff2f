#pragma once

#include "zr/model/item_selection_source.h"
#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// A list's Changed event carries why its selection moved as a fixed id in
// its value field, so owners (menus, combo boxes) can tell a hover from a
// key or a press. The ids are stable: resources and owners compare them.
inline constexpr uint32_t kListSelectReasonIds[8] = {0x90D039FD, 0x0F48FD28, 0x687BC6AB, 0x0EAFC439,
                                                     0xF986B1CB, 0xA9E14649, 0xF55F26B2, 0x2B60C5CA};

// Reasons outside the table give 0.
inline uint32_t listSelectReasonToId(ItemSelectReason reason) {
    const auto r = uint32_t(reason);
    return r < 8 ? kListSelectReasonIds[r] : 0;
}
inline int32_t listSelectReasonToValue(ItemSelectReason reason) {
    return int32_t(listSelectReasonToId(reason));
}

// Unknown ids give reason 0.
inline ItemSelectReason listIdToSelectReason(uint32_t id) {
    for (uint32_t r = 0; r < 8; ++r)
        if (kListSelectReasonIds[r] == id) return ItemSelectReason(r);
    return ItemSelectReason::Unknown;
}
inline ItemSelectReason listIdToSelectReason(int32_t value) {
    return listIdToSelectReason(uint32_t(value));
}

// What activates a row: the click after the release, the press, or the
// press on a widget inside the row and the click on the row itself.
enum class ListClickMode : int32_t { Click = 0, Down = 1, ContentDown = 2 };

template <> struct EnumInfoDef<ListClickMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "click"}, {0, 1, "down"}, {0, 2, "content-down"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

} // namespace zr
