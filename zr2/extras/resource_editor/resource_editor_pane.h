#pragma once

#include "qk/container/signal.h"
#include "zr/containers/dock/zr_dock_window.h"

namespace zr {

class MenuItemSource;
class ResourceEditorData;

// A window of the resource editor bound to its one document: the document's
// five signals arrive as the virtual notifications below, each with the pane
// that caused the change (or null), so a pane can skip its own changes.
class ResEditWindowBase : public ZRDockWindow {
    ZR_TYPED_OBJECT(ResEditWindowBase, ZRDockWindow)

public:
    explicit ResEditWindowBase(ResourceEditorData& document);
    ~ResEditWindowBase() override;

    ResourceEditorData& getDocument() const { return document; }

    virtual void onSourceLoaded(ResEditWindowBase* origin) { (void)origin; }
    virtual void onStructureChanged(ResEditWindowBase* origin) { (void)origin; }
    virtual void onSelectedWidgetChanged(ResEditWindowBase* origin) { (void)origin; }
    virtual void onNodeAdded(ResEditWindowBase* origin) { (void)origin; }
    virtual void onValueChanged(ResEditWindowBase* origin) { (void)origin; }

    bool onEvent(const WidgetEvent& event) override;

    // The edit commands as a context menu (cut, copy, paste, duplicate,
    // delete), one for the whole process, built on first use.
    static MenuItemSource* editContextMenuSource();

protected:
    ResourceEditorData& document;

private:
    qk::Slot<ResEditWindowBase*> sourceLoadedSlot;
    qk::Slot<ResEditWindowBase*> structureChangedSlot;
    qk::Slot<ResEditWindowBase*> selectedWidgetChangedSlot;
    qk::Slot<ResEditWindowBase*> nodeAddedSlot;
    qk::Slot<ResEditWindowBase*> valueChangedSlot;
};

} // namespace zr
