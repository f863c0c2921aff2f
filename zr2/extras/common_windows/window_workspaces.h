#pragma once

#include "window_manager/zr_windowset.h"

#include "qk/container/signal.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/model/item_source_node_tree.h"
#include "zr/resource/parser/zr_node.h"

#include <string>

namespace zr {

class StringItemSource;
class WindowManager;
class ZRCheckBox;
class ZREasingSelect;
class ZRListView;
class ZRSlider;
struct ItemIndex;

// The window-layouts editor: lists a manager's saved sets to apply, rename,
// delete, reorder, shuffle, save and load, shows the selected set as a node
// tree and as its stored form, and tunes the switch animation.
class WindowWorkspaces : public ZRDockWindow {
    ZR_TYPED_OBJECT(WindowWorkspaces, ZRDockWindow)

public:
    explicit WindowWorkspaces(WindowManager* manager);
    ~WindowWorkspaces() override;

    void onInit() override;
    bool onEvent(const WidgetEvent& event) override;

    void setSources();
    void onWindowSetsUpdated();
    void onWindowSetsLoaded() {}
    void onWindowSetsDeleted();

    static void layoutToSource(StringItemSource& source, WindowSet& set);
    static void addRecursive(const WindowSetNode& node, const ItemIndex& parentIndex, StringItemSource& source);
    static std::string gravityToString(Gravity gravity);
    // The text of one row of the layout tree.
    static std::string rowText(const WindowSetNode& node);

    void renameSelectedLayout();
    void deleteSelectedLayout();
    // Asks for a name (proposing a fresh one) and saves the live
    // arrangement under it, asking before replacing a set of that name.
    static void saveCurrentWindowSet(WindowManager* manager, ZRWidget* owner);
    void moveSelectedLayout(bool up);
    void saveLayoutsToFile();
    void loadLayoutsFromFile();
    void shuffleLayouts();

    WindowManager* getWindowManager() const { return windowManager; }
    ZRListView* getLayoutsList() const { return layoutsList; }

private:
    void showSelectedSet();

    qk::Slot<> updatedSlot;
    qk::Slot<> loadedSlot;
    qk::Slot<> deletedSlot;
    ItemSourceNodeTree nodeSource;
    ZRNode saveRoot;
    WindowManager* windowManager;
    ZRListView* layoutsList = nullptr;
    ZRListView* layoutTree = nullptr;
    ZRListView* saveTree = nullptr;
    ZRSlider* animScaleSlider = nullptr;
    ZRSlider* expandSlider = nullptr;
    ZRSlider* contractSlider = nullptr;
    ZREasingSelect* expandEasing = nullptr;
    ZREasingSelect* contractEasing = nullptr;
    ZRCheckBox* autoApplyCheckbox = nullptr;
};

} // namespace zr
