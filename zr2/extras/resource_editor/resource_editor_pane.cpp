/*
 * Ties a pane to the document's five signals for as long as the pane lives, and supplies the edit
 * menu the panes share. A signal reaches its slot, which calls the virtual method of the same
 * purpose with the originating pane as argument.
 */
#include "resource_editor/resource_editor_pane.h"

#include "resource_editor/resource_editor_data.h"
#include "zr/model/menu_item.h"
#include "zr/resource/language/language.h"

#include <memory>

namespace zr {

ResEditWindowBase::ResEditWindowBase(ResourceEditorData& doc) : document(doc) {
    // The callbacks are set before the slots are connected, so no signal can arrive at a slot
    // without one. A pointer to a virtual member calls the override of the derived pane.
    sourceLoadedSlot.setCallback(this, &ResEditWindowBase::onSourceLoaded);
    structureChangedSlot.setCallback(this, &ResEditWindowBase::onStructureChanged);
    selectedWidgetChangedSlot.setCallback(this, &ResEditWindowBase::onSelectedWidgetChanged);
    nodeAddedSlot.setCallback(this, &ResEditWindowBase::onNodeAdded);
    valueChangedSlot.setCallback(this, &ResEditWindowBase::onValueChanged);
    sourceLoadedSlot.connect(document.sourceLoaded);
    structureChangedSlot.connect(document.structureChanged);
    selectedWidgetChangedSlot.connect(document.selectedWidgetChanged);
    nodeAddedSlot.connect(document.nodeAdded);
    valueChangedSlot.connect(document.valueChanged);
}

ResEditWindowBase::~ResEditWindowBase() {
    for (qk::Slot<ResEditWindowBase*>* slot :
         {&sourceLoadedSlot, &structureChangedSlot, &selectedWidgetChangedSlot, &nodeAddedSlot, &valueChangedSlot})
        slot->disconnect();
}

// The document's shortcut table is not here yet: every event goes to the
// dock window.
bool ResEditWindowBase::onEvent(const WidgetEvent& event) { return ZRDockWindow::onEvent(event); }

// The menu is built once and stays owned by the static pointer, so callers must not delete it. Its
// constant address also lets a pane recognise a click on it by comparing the source.
MenuItemSource* ResEditWindowBase::editContextMenuSource() {
    static const std::unique_ptr<MenuItemSource> menu = [] {
        auto built = std::make_unique<MenuItemSource>();
        const Language& language = Language::instance();
        for (const char* id : {"cut", "copy", "paste", "duplicate", "delete"}) {
            const ZRID zid = makeZRID(id);
            // Of the five entries, "duplicate" alone passes a fallback text to the language
            // lookup.
            const qk::ImmutableString text = std::string_view(id) == "duplicate"
                                                 ? language.getString(zid, qk::ImmutableString("Duplicate"))
                                                 : language.getString(zid);
            built->addMenuItem(new MenuItem(text, zid, 0));
        }
        return built;
    }();
    return menu.get();
}

} // namespace zr
