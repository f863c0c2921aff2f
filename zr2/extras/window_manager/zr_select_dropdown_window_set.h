#pragma once

#include "qk/container/signal.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/file/zr_id.h"

namespace zr {

class WindowManager;

// A combo box of a window manager's saved layouts: picking one applies it;
// below a separator, entries save the current arrangement and open the
// layouts editor.
class ZRWindowSetSelectDropdown : public ZRComboBox {
    ZR_TYPED_OBJECT(ZRWindowSetSelectDropdown, ZRComboBox)

public:
    static constexpr ZRID kSaveLayoutId = makeZRID("save_layout");
    static constexpr ZRID kEditLayoutId = makeZRID("edit_layout");

    ZRWindowSetSelectDropdown();
    ~ZRWindowSetSelectDropdown() override;

    std::string_view cssTypeName() const override { return "ZRWindowSetSelectDropdown"; }

    void setWindowManager(WindowManager* manager);
    WindowManager* getWindowManager() const { return windowManager; }
    void onWindowSetsUpdated() { updateWindowLayoutDropdown(); }
    void onWindowSetsLoaded();
    void onWindowSetsDeleted() { windowManager = nullptr; }
    void updateWindowLayoutDropdown();
    void loadWindowSet(ZRID id);
    void saveWindowSet();
    void editWindowSet();
    bool onEvent(const WidgetEvent& event) override;

private:
    // The row of the listed set with this id, -1 when none is; id 0 names
    // no set.
    int findWindowSetRow(ZRID id);

    qk::Slot<> updatedSlot;
    qk::Slot<> loadedSlot;
    qk::Slot<> deletedSlot;
    WindowManager* windowManager = nullptr;
};

} // namespace zr
