/*
 * Goes up one folder on a click: the stored path becomes its parent and is broadcast to the
 * group's other widgets, this button left out.
 */
#include "file_browser/zr_file_browser_button_parent_dir.h"

#include "file_browser/zr_file_browser.h"
#include "zr/file/file_path.h"

namespace zr {

ZRFileBrowserButtonParentDir::ZRFileBrowserButtonParentDir() {
    addCSSClass(kButtonClass);
    icon.setIconClass(kIconClass);
    getContentRoot()->addChildRelative(&icon, WidgetZRel::Before, nullptr);
}

ZRFileBrowserButtonParentDir::~ZRFileBrowserButtonParentDir() {
    // The icon is a member, so it must leave its parent before it is destroyed.
    if (ZRWidget* parent = icon.getParent()) parent->removeChild(&icon);
}

bool ZRFileBrowserButtonParentDir::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Click || event.target != this) return ZRButton::onEvent(event);
    const FilePath parent(FilePath(path.view()).getParent());
    // With no parent left, the click is used up without a broadcast.
    if (parent.empty() || parent.view() == path.view()) return true;
    path = qk::ImmutableString(parent.view());
    ZRFileBrowser::updateGroupWidgets(path.view(), this);
    return true;
}

} // namespace zr
