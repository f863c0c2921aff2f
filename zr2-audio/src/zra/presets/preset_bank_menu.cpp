/*
 * Builds the preset menu from the bank's rows and shows it. openMenu rescans the user presets,
 * lets go of the previous menu's sources, then walks the rows once, making a sub-menu the first
 * time a group path needs one. An item's id carries its row number, from which PresetField finds
 * the preset again on a click. menuSources owns the item sources while lastMenu tracks the window
 * that reads them, so both are released together.
 */
#include "zr/model/menu_item.h"
#include "zr/widget/zr_widget.h"
#include "zra/presets/preset_bank.h"
#include "zra/widgets/strip_menu.h"

#include <map>
#include <string>

namespace zra {

namespace {

// A folder's sub-menu: its item source and the row of its item in the parent.
struct Folder {
    zr::MenuItemSource* source = nullptr;
    int32_t row = -1;
};

// Matches whole path parts only: "User/Bass" is within "User", while "Username" is not, because
// the character after the prefix must be a slash.
bool groupWithin(std::string_view group, std::string_view prefix) {
    return group == prefix || (group.size() > prefix.size() && group.substr(0, prefix.size()) == prefix &&
                               group[prefix.size()] == '/');
}

} // namespace

void PresetBank::releaseMenuSources() {
    // Each open window of the chain points at a source in menuSources, so the pointers are cleared
    // before the sources are destroyed below.
    for (zr::ZRMenuWindow* m = lastMenu.get(); m != nullptr; m = m->getSubMenuWindow())
        m->setSource(nullptr, zr::ItemIndex::kInvalidIndex);
    lastMenu = nullptr;
    menuSources.clear();
}

void PresetBank::openMenu(zr::ZRWidget* widget) {
    if (widget == nullptr || instance == nullptr || menuStyle == nullptr) return;
    // Ids given below are row numbers, so the list is brought up to date before total() is read.
    scanUserPresets();
    releaseMenuSources();
    menuSources.push_back(std::make_unique<zr::MenuItemSource>());
    zr::MenuItemSource* root = menuSources.front().get();

    const int n = total();
    const bool marking = loaded_ >= 0 && loaded_ < n;
    const std::string currentGroup = marking ? std::string(presetBank(current_).view()) : std::string();
    std::map<std::string, Folder> folders;
    std::vector<int32_t> currentFolderRows;
    int32_t currentRow = -1;

    for (int i = 0; i < n; ++i) {
        zr::MenuItemSource* into = root;
        std::vector<int32_t> chain;
        const std::string group(presetBank(i).view());
        // Walks the group one path part at a time. For "A/B" the prefixes are "A" and then "A/B";
        // start then becomes 4, past the size of 3, and the loop ends. An empty group leaves the
        // item in the root menu.
        for (size_t start = 0; !group.empty() && start <= group.size();) {
            size_t slash = group.find('/', start);
            if (slash == std::string::npos) slash = group.size();
            const std::string prefix = group.substr(0, slash);
            // Keyed by the whole prefix, so folders of the same name under different parents stay
            // apart. A new entry has a null source, which marks the sub-menu as still to be made.
            Folder& folder = folders[prefix];
            if (folder.source == nullptr) {
                menuSources.push_back(std::make_unique<zr::MenuItemSource>());
                folder.source = menuSources.back().get();
                auto* item = new zr::MenuItem(qk::ImmutableString(std::string_view(group).substr(start, slash - start)),
                                              folder.source);
                item->flags = zr::Checkable | (marking && groupWithin(currentGroup, prefix) ? zr::Checked : 0u);
                // The child count before the add is the row the new item is about to get.
                folder.row = into->getNumChildren(into->getRootIndex());
                into->addMenuItem(item, true);
            }
            chain.push_back(folder.row);
            into = folder.source;
            start = slash + 1;
        }
        const bool checked = marking && i == current_;
        if (checked) {
            currentRow = into->getNumChildren(into->getRootIndex());
            currentFolderRows = chain;
        }
        into->addMenuItem(new zr::MenuItem(presetName(i), zr::ZRID(uint32_t(firstItemId + i)),
                                           zr::Checkable | (checked ? zr::Checked : 0u)),
                          true);
    }
    if (browseAction) {
        root->addMenuItem(zr::MenuItem::createSeparator(), true);
        root->addMenuItem(new zr::MenuItem(qk::ImmutableString(browseItemText), zr::ZRID(uint32_t(firstItemId - 1)),
                                           zr::Checkable),
                          true);
    }

    auto* menu = new StripMenu(widget, zr::makeZRID(menuName), zr::popup_option::kKeepOpenForTarget, menuStyle);
    lastMenu = menu;
    menu->setDefaultBounds(menuArea.get());
    // The path runs from the root down: the row of each folder item, then the preset's row in the
    // innermost menu.
    if (currentRow >= 0) {
        currentFolderRows.push_back(currentRow);
        menu->setOpenPath(std::move(currentFolderRows));
    }
    zr::ShowMenuParams params;
    params.alignment = zr::PopupAlignment(openUpward ? zr::Align::Top : zr::Align::Bottom);
    params.source = root;
    params.maxVisibleRows = menuRows;
    // The menu takes the keys while it is open: arrows, Return and Escape.
    params.focusList = true;
    menu->showInLayer(params);
}

} // namespace zra
