/*
 * Connects a pane to the document's signals for its whole lifetime and gives the document first go
 * at keys. It also holds two things shared by all panes: the edit menu, built on first use, and
 * the table of pane classes that registration fills and lookup by name reads.
 */
#include "resource_editor/res_edit_window_base.h"

#include "resource_editor/resource_editor_data.h"
#include "zr/model/menu_item.h"
#include "zr/resource/language/language.h"
#include "zr/widget/widget_event.h"

#include <memory>
#include <vector>

namespace zr {

namespace {

std::vector<ResEditWindowBase::PaneClass>& paneClasses() {
    // A function-local static is built on first use, so registrations made during static
    // initialisation find a ready table.
    static std::vector<ResEditWindowBase::PaneClass> classes;
    return classes;
}

} // namespace

ResEditWindowBase::ResEditWindowBase(ResourceEditorData& data) : document(data) {
    // These are pointers to virtual members, so a signal reaches the override of the derived pane.
    // The callbacks are in place before the slots connect.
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
    sourceLoadedSlot.disconnect();
    structureChangedSlot.disconnect();
    selectedWidgetChangedSlot.disconnect();
    nodeAddedSlot.disconnect();
    valueChangedSlot.disconnect();
}

bool ResEditWindowBase::onEvent(const WidgetEvent& event) {
    // Only keys the document does not handle reach the dock window.
    if ((event.type == EventType::Shortcut || event.type == EventType::KeyDown) &&
        document.handleShortcut(event, this))
        return true;
    return ZRDockWindow::onEvent(event);
}

MenuItemSource* ResEditWindowBase::editContextMenuSource() {
    // Built once, so the item texts stay those of the language at the first call.
    static const std::unique_ptr<MenuItemSource> source = [] {
        auto menu = std::make_unique<MenuItemSource>();
        const Language& language = Language::instance();
        for (const char* name : {"cut", "copy", "paste", "duplicate", "delete"}) {
            const ZRID id = makeZRID(name);
            const qk::ImmutableString text = id == makeZRID("duplicate")
                                                 ? language.getString(id, qk::ImmutableString("Duplicate"))
                                                 : language.getString(id);
            menu->addMenuItem(new MenuItem(text, id, 0), true);
        }
        return menu;
    }();
    return source.get();
}

void ResEditWindowBase::registerPaneClass(std::string_view className, Factory create, const void* typeId) {
    // Registering a name again replaces its entry in place, so names stay unique. The entry keeps
    // only a view of the name, whose characters must outlive the table.
    for (PaneClass& known : paneClasses()) {
        if (known.className != className) continue;
        known.create = create;
        known.typeId = typeId;
        return;
    }
    paneClasses().push_back({className, create, typeId});
}

const ResEditWindowBase::PaneClass* ResEditWindowBase::findPaneClass(std::string_view className) {
    // The pointer returned aims into the vector and holds only until another class is added, which
    // may move the entries.
    for (const PaneClass& known : paneClasses())
        if (known.className == className) return &known;
    return nullptr;
}

} // namespace zr
