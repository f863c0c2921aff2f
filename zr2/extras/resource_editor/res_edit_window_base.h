#pragma once

#include "qk/container/signal.h"
#include "zr/containers/dock/zr_dock_window.h"

#include <string_view>

namespace zr {

class MenuItemSource;
class ResourceEditorData;

// The base of every window of the resource editor: a dock window bound to
// the one document. It turns the document's five signals into virtual
// notifications (each with the pane that caused the change, or null), routes
// the shared shortcuts and command ids to the document, and offers the
// shared edit menu.
class ResEditWindowBase : public ZRDockWindow {
    ZR_TYPED_OBJECT(ResEditWindowBase, ZRDockWindow)

public:
    using Origin = ResEditWindowBase*;
    using Factory = ResEditWindowBase* (*)(ResourceEditorData&);

    explicit ResEditWindowBase(ResourceEditorData& document);
    ~ResEditWindowBase() override;

    ResourceEditorData& getDocument() const { return document; }

    virtual void onSourceLoaded(Origin) {}
    virtual void onStructureChanged(Origin) {}
    virtual void onSelectedWidgetChanged(Origin) {}
    virtual void onNodeAdded(Origin) {}
    virtual void onValueChanged(Origin) {}
    // The source pane says here that the document, not the user, is about to
    // change the text; the previous setting comes back. Other panes have no
    // such setting.
    virtual bool setSuppressSourceChanges(bool on) {
        (void)on;
        return false;
    }

    bool onEvent(const WidgetEvent& event) override;

    // Cut, copy, paste, duplicate and delete: one source for all panes.
    static MenuItemSource* editContextMenuSource();

    // Pane classes by class name, so the main window makes the panes that
    // exist in this build and leaves out the others.
    struct PaneClass {
        std::string_view className;
        Factory create = nullptr;
        // The window registry's key of the class.
        const void* typeId = nullptr;
    };
    template <class Pane> static void registerPaneClass(std::string_view className) {
        registerPaneClass(className, [](ResourceEditorData& d) -> ResEditWindowBase* { return new Pane(d); },
                          &paneTypeKey<Pane>);
    }
    static void registerPaneClass(std::string_view className, Factory create, const void* typeId);
    // The registered class of that name, or null.
    static const PaneClass* findPaneClass(std::string_view className);

protected:
    ResourceEditorData& document;

private:
    template <class Pane> static inline const char paneTypeKey = 0;

    qk::Slot<Origin> sourceLoadedSlot;
    qk::Slot<Origin> structureChangedSlot;
    qk::Slot<Origin> selectedWidgetChangedSlot;
    qk::Slot<Origin> nodeAddedSlot;
    qk::Slot<Origin> valueChangedSlot;
};

} // namespace zr
