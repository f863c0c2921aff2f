#include "zr/controls/menu/native_menu.h"

#include "zr/model/item_source.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <cstdlib>
#include <vector>

namespace zr {

namespace {

struct NativeMenuBinding {
    ItemSource* source = nullptr;
    ItemIndex index = ItemIndex::kInvalidIndex;
};

// The one menu the platform may be showing.
struct PendingNativeMenu {
    std::vector<NativeMenuRow> rows;
    std::vector<NativeMenuBinding> bindings;
    WidgetSafePtr widget;
    bool hadWidget = false;

    void clear() {
        rows.clear();
        bindings.clear();
        widget = nullptr;
        hadWidget = false;
    }
};

PendingNativeMenu& pending() {
    static PendingNativeMenu menu;
    return menu;
}

NativeMenuBackend* g_backend = nullptr;
bool g_driverActive = false;

bool driverAllowsNativeMenus() {
    static const bool allowed = [] {
        const char* value = std::getenv("ZR2_GUI_DRIVER_NATIVE_MENUS");
        return value != nullptr && value[0] == '1';
    }();
    return allowed;
}

bool hasRows(ItemSource* source) {
    const ItemIndex root = source->getRootIndex();
    return source->getNumChildren(root) > 0 || (source->getFlags(root) & kItemMaybeChildrenMask) != 0;
}

void flatten(ItemSource* source, const ItemIndex& parent, int32_t parentRow, const NativeMenuParams& params,
             PendingNativeMenu& out) {
    const int count = source->getNumChildren(parent);
    auto* menuSource = typedCast<MenuItemSource>(source);
    for (int i = 0; i < count; ++i) {
        const ItemIndex child = source->getIndexChild(i, parent);
        const uint32_t flags = source->getFlags(child);
        if ((flags & ItemFlags::Hidden) != 0) continue;
        NativeMenuRow row;
        row.parentIndex = parentRow;
        if ((flags & ItemFlags::Separator) != 0) {
            row.separator = true;
            out.rows.push_back(row);
            out.bindings.push_back({});
            continue;
        }
        const MenuItem* item = menuSource != nullptr ? menuSource->itemOf(child) : nullptr;
        if (item != nullptr) {
            row.text = item->string;
            row.shortcut = item->shortcut;
            if (params.iconName != nullptr && item->image != 0) row.iconName = params.iconName(item->image, params.iconUserData);
        } else {
            row.text = source->getValue(child, 0).getAsString();
        }
        row.disabled = (flags & (ItemFlags::NotSelectable | ItemFlags::Disabled)) != 0;
        row.checked = (flags & ItemFlags::Checked) != 0;
        row.mixed = (flags & 0x10) != 0;
        ItemSource* sub = source->getSubSource(child);
        row.hasSubmenu = sub != nullptr || source->getHasChildren(child);
        out.rows.push_back(row);
        out.bindings.push_back({source, child});
        const int32_t self = int32_t(out.rows.size()) - 1;
        if (sub != nullptr) flatten(sub, sub->getRootIndex(), self, params, out);
        else if (source->getHasChildren(child)) flatten(source, child, self, params, out);
    }
}

platform::NativeMenuRow toPlatformRow(const NativeMenuRow& r) {
    platform::NativeMenuRow row;
    row.label = r.text;
    row.icon = r.iconName;
    row.shortcut = r.shortcut;
    row.parent = r.parentIndex;
    row.separator = r.separator;
    row.disabled = r.disabled;
    row.checkable = r.checked;
    row.mixed = r.mixed;
    row.submenu = r.hasSubmenu;
    return row;
}

} // namespace

void nativeMenuClosed(const platform::NativeMenuSelection& selection) {
    NativeMenuSelection own;
    own.index = selection.row;
    own.modifiers = ModifierKeys(selection.modifiers);
    nativeMenuSelected(own);
}

void setNativeMenuBackend(NativeMenuBackend* backend) {
    g_backend = backend;
}

void setNativeMenuDriverActive(bool active) {
    g_driverActive = active;
}

bool showNativeMenu(const NativeMenuParams& params) {
    ItemSource* source = params.source;
    if (source == nullptr || !hasRows(source)) return false;
    if (g_driverActive && !driverAllowsNativeMenus()) return false;
    if (ZRSystem::getCurrentContext() == nullptr || g_backend == nullptr) return false;
    PendingNativeMenu& menu = pending();
    menu.clear();
    menu.widget = params.widget;
    menu.hadWidget = params.widget != nullptr;
    const ItemIndex root = params.root.isValid() ? params.root : source->getRootIndex();
    flatten(source, root, -1, params, menu);
    if (menu.rows.empty()) {
        menu.clear();
        return false;
    }
    std::vector<platform::NativeMenuRow> rows;
    rows.reserve(menu.rows.size());
    for (const NativeMenuRow& r : menu.rows) rows.push_back(toPlatformRow(r));
    platform::NativeMenuRequest request;
    request.rows = rows;
    request.x = params.position.x;
    request.y = params.position.y;
    request.atPosition = params.usePosition ? 1 : 0;
    Viewport* viewport = nullptr;
    if (params.widget != nullptr)
        if (ViewportMgr* mgr = ViewportMgr::current()) viewport = mgr->getContainingViewport(params.widget);
    platform::NativeMenuSelection selection;
    const int result = g_backend->showMenu(viewport, request, selection);
    if (result == NativeMenuBackend::Finished) nativeMenuClosed(selection);
    if (result == NativeMenuBackend::Finished || result == NativeMenuBackend::Pending) return true;
    pending().clear();
    return false;
}

void nativeMenuSelected(const NativeMenuSelection& selection) {
    PendingNativeMenu& menu = pending();
    if (selection.index < 0 || size_t(selection.index) >= menu.bindings.size()) {
        menu.clear();
        return;
    }
    const NativeMenuBinding binding = menu.bindings[size_t(selection.index)];
    WidgetSafePtr widget(menu.widget.get());
    if (menu.hadWidget && widget.get() == nullptr) {
        menu.clear();
        return;
    }
    ZRID id = 0;
    if (auto* menuSource = typedCast<MenuItemSource>(binding.source))
        if (const MenuItem* item = menuSource->itemOf(binding.index)) id = item->id;
    menu.clear();
    if (binding.source == nullptr) return;
    binding.source->onItemClick(binding.index, nullptr, nullptr, selection.modifiers);
    if (ZRWidget* w = widget.get()) {
        WidgetEvent click(EventType::Click, binding.index);
        click.value = int32_t(id);
        click.modifierKeys = selection.modifiers;
        w->invokeEvent(click);
    }
}

} // namespace zr
