/*
 * Holds one program-wide function pointer and forwards menu requests to it, answering false when
 * the pointer or the owner is null.
 */
#include "zr/text/text_context_menu.h"

namespace zr {

namespace {
TextContextMenuHook installedHook = nullptr;
} // namespace

void setTextContextMenuHook(TextContextMenuHook hook) { installedHook = hook; }

bool showTextContextMenu(ZRWidget* owner, qk::Vec2T<int> position, std::span<const TextContextMenuEntry> entries) {
    return installedHook != nullptr && owner != nullptr && installedHook(owner, position, entries);
}

} // namespace zr
