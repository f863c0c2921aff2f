#pragma once

#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/input/input_types.h"
#include "zr/platform/native_menu_request.h"
#include "zr/widget/item_index.h"
#include "zr/widget/shortcut_text.h"

#include <cstdint>

namespace zr {

class ItemSource;
class ZRWidget;
struct Viewport;

struct NativeMenuParams {
    ItemSource* source = nullptr;
    // The invalid index: the source's top level.
    ItemIndex root = ItemIndex::kInvalidIndex;
    // Hosts the menu and receives the Click; may be null.
    ZRWidget* widget = nullptr;
    qk::Vec2T<int> position{0, 0};
    // Otherwise the menu opens at the pointer.
    bool usePosition = false;
    qk::ImmutableString (*iconName)(ZRID image, void* userData) = nullptr;
    void* iconUserData = nullptr;
};

// One row of the flattened menu; sub-menu rows follow the row that opens
// them and name it in parentIndex (-1 at the top level).
struct NativeMenuRow {
    qk::ImmutableString text;
    qk::ImmutableString iconName;
    KeyboardShortcut shortcut = 0;
    int32_t parentIndex = -1;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    bool mixed = false;
    bool hasSubmenu = false;
};

struct NativeMenuSelection {
    // -1: nothing chosen.
    int32_t index = -1;
    ModifierKeys modifiers = 0;
};

// The platform's menus, in the platform layer's request records. No Linux
// back end provides one, so callers there always fall back to a
// ZRMenuWindow.
class NativeMenuBackend {
public:
    enum Result : int { NotSupported = 0, Finished = 1, Pending = 2 };
    virtual ~NativeMenuBackend() = default;
    // Finished fills selection; Pending answers later through
    // nativeMenuClosed.
    virtual int showMenu(Viewport* viewport, const platform::NativeMenuRequest& request,
                         platform::NativeMenuSelection& selection) = 0;
};

// Installs the process's back end (null removes it).
void setNativeMenuBackend(NativeMenuBackend* backend);
// While the automation driver runs, platform menus would hide the menus
// from it; they are used then only when ZR2_GUI_DRIVER_NATIVE_MENUS starts
// with "1".
void setNativeMenuDriverActive(bool active);

// True when the platform shows the source as a menu; false leaves nothing
// pending, so the caller shows a ZRMenuWindow instead.
bool showNativeMenu(const NativeMenuParams& params);
// The platform's answer: the row's onItemClick and a Click on the widget.
void nativeMenuSelected(const NativeMenuSelection& selection);
// The same from the platform layer's record.
void nativeMenuClosed(const platform::NativeMenuSelection& selection);

} // namespace zr
