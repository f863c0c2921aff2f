#pragma once

#include "qk/container/signal.h"
#include "zr/containers/dock/zr_dock_window.h"

namespace zr {

class MenuItemSource;
class ResourceEditorData;

// A window of the resource editor: a dock window bound to the one document,
// whose five notifications it receives as virtual calls naming the pane
// that caused the change (null for none; a pane skips its own changes).
class ResEditWindowBase : public ZRDockWindow {
    ZR_TYPED_OBJECT(ResEditWindowBase, ZRDockWindow)

public:
    explicit ResEditWindowBase(ResourceEditorData& document);
    ~ResEditWindowBase() override;
    ResEditWindowBase(const ResEditWindowBase&) = delete;
    ResEditWindowBase& operator=(const ResEditWindowBase&) = delete;

    ResourceEditorData& getDocument() const { return document; }

    virtual void onSourceLoaded(ResEditWindowBase* origin) { (void)origin; }
    virtual void onStructureChanged(ResEditWindowBase* origin) { (void)origin; }
    virtual void onSelectedWidgetChanged(ResEditWindowBase* origin) { (void)origin; }
    virtual void onNodeAdded(ResEditWindowBase* origin) { (void)origin; }
    virtual void onValueChanged(ResEditWindowBase* origin) { (void)origin; }

    bool onEvent(const WidgetEvent& event) override;

    // The edit commands' menu (cut, copy, paste, duplicate, delete), one for
    // every pane, made on first use.
    static MenuItemSource* editContextMenuSource();

protected:
    ResourceEditorData& document;

private:
    qk::Slot<ResEditWindowBase*> sourceLoadedSlot, structureChangedSlot, selectedWidgetChangedSlot, nodeAddedSlot,
        valueChangedSlot;
};

} // namespace zr
