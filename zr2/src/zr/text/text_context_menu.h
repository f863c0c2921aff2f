#pragma once

#include "qk/math/vec2.h"
#include "zr/file/zr_id.h"

#include <cstdint>
#include <span>

namespace zr {

class ZRWidget;

// One row of a text widget's context menu; id 0 is a separator. The label
// is the language table's string of the id, or the fallback without one.
struct TextContextMenuEntry {
    ZRID id = 0;
    uint32_t flags = 0; // 0x20 disabled, 0x40 hidden
    const char* fallbackLabel = "";
};

// The menus sit above the text widgets, so they install the function that
// opens a context menu; choosing a row sends the owner a Click whose target
// id is "popupmenu" and whose value is the row's id. Without an installed
// function no menu opens and false is returned.
using TextContextMenuHook = bool (*)(ZRWidget* owner, qk::Vec2T<int> position,
                                     std::span<const TextContextMenuEntry> entries);
void setTextContextMenuHook(TextContextMenuHook hook);
bool showTextContextMenu(ZRWidget* owner, qk::Vec2T<int> position, std::span<const TextContextMenuEntry> entries);

} // namespace zr
