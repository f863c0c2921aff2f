#pragma once

#include "zr/file/zr_id.h"
#include "zr/model/item_selection_source.h"

namespace zr {

// A list's Changed event carries why its selection moved in its value
// field; these turn the reason into that number and back.
inline int32_t listSelectReasonToId(ItemSelectReason reason) {
    return int32_t(reason) + 1;
}
inline ItemSelectReason listIdToSelectReason(int32_t id) {
    return id > 0 ? ItemSelectReason(id - 1) : ItemSelectReason::Unknown;
}

// What activates a row.
enum class ListClickMode : int32_t { Click = 0 };

} // namespace zr
