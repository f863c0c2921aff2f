#include "resource_editor/resource_editor_pane.h"

#include "resource_editor/resource_editor_data.h"
#include "zr/model/menu_item.h"
#include "zr/resource/language/language.h"

#include <memory>

namespace zr {

ResEditWindowBase::ResEditWindowBase(ResourceEditorData& doc) : document(doc) {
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

bool ResEditWindowBase::onEvent(const WidgetEvent& event) { return ZRDockWindow::onEvent(event); }

MenuItemSource* ResEditWindowBase::editContextMenuSource() {
    static const std::unique_ptr<MenuItemSource> menu = [] {
        auto source = std::make_unique<MenuItemSource>();
        const Language& language = Language::instance();
        for (const char* name : {"cut", "copy", "paste", "duplicate", "delete"}) {
            const ZRID id = makeZRID(name);
            const qk::ImmutableString text = id == makeZRID("duplicate")
                                                 ? language.getString(id, qk::ImmutableString("Duplicate"))
                                                 : language.getString(id);
            source->addItem(source->getRootIndex(), new MenuItem(text, id, 0), true);
        }
        return source;
    }();
    return menu.get();
}

} // namespace zr
