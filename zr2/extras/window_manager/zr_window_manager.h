#pragma once

#include "window_manager/zr_window_registry.h"
#include "window_manager/zr_windowset.h"

#include "qk/container/handle_allocator.h"
#include "qk/container/link_list.h"
#include "qk/container/signal.h"
#include "qk/math/easing.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/widget/widget_listener.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zr {

class ZRBaseWindow;
class ZRDockContainer;
class ZRNode;
class ZRWidget;

// Opens the windows of registered types below a root widget, tracks every
// open instance, and keeps the user's list of window sets with their file.
class WindowManager {
public:
    static constexpr int kMaxInstances = 128;

    // Timing of the animations of a switch between window sets (seconds).
    static double ms_animDurationScale;
    static double ms_animDurationExpand;
    static qk::Easing ms_animEasingExpand;
    static double ms_animDurationContract;
    static qk::Easing ms_animEasingContract;
    static double ms_animDurationWindowRect;
    static qk::Easing ms_animEasingWindowRect;
    using Handle = WindowRegistry::Handle;

    class WindowInstance;

    // Forgets its instance when the window is deleted.
    class WindowListener : public WidgetListener {
    public:
        void onWidgetDelete(ZRWidget* widget) override;
        bool onWidgetDying(ZRWidget*) override { return false; }
        WindowInstance* instance = nullptr;
    };

    class WindowInstance : public qk::Link {
    public:
        ZRBaseWindow* window = nullptr;
        WindowManager* manager = nullptr;
        Handle handle = WindowRegistry::kInvalid;
        WindowListener listener;
    };

    // Stands in for a window that could not be made or was handed to
    // another place; its widget id is the window type's id.
    class PlaceholderWindow : public ZRDockWindow {
        ZR_TYPED_OBJECT(WindowManager::PlaceholderWindow, ZRDockWindow)
    };

    WindowManager();
    explicit WindowManager(ZRWidget* root);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    WindowRegistry& getRegistry() { return registry; }
    const WindowRegistry& getRegistry() const { return registry; }
    void setRootWidget(ZRWidget* widget) { root = widget; }
    void setDockContainer(ZRDockContainer* container);
    void setOwnerWindow(ZRBaseWindow* window);
    ZRWidget* getRootWidget() const { return root.get(); }
    ZRDockContainer* getDockContainer() const { return dockContainer.get(); }

    ZRBaseWindow* showWindow(Handle h);
    ZRBaseWindow* showWindow(ZRID id) { return showWindow(registry.getHandle(id)); }
    ZRBaseWindow* showOrActivateWindow(Handle h);
    ZRBaseWindow* showOrActivateWindow(ZRID id) { return showOrActivateWindow(registry.getHandle(id)); }
    ZRBaseWindow* getOpenWindow(Handle h) const;
    ZRBaseWindow* getOpenWindow(ZRID id) const { return getOpenWindow(registry.getHandle(id)); }
    void getOpenWindows(Handle h, std::vector<ZRBaseWindow*>& out) const;
    void getOpenWindows(ZRID id, std::vector<ZRBaseWindow*>& out) const {
        getOpenWindows(registry.getHandle(id), out);
    }
    void hideWindowInstance(WindowInstance* instance);
    void restoreWindowInstance(WindowInstance* instance);
    void windowDeleted(WindowInstance* instance);
    void closeAllWindows();
    void killAllWindows();

    // The allocated instances in allocation order.
    int getInstanceCount() const { return instanceHandles.getSize(); }
    WindowInstance& getInstanceAt(int position) { return instances[instanceHandles.getLiveHandle(uint16_t(position))]; }
    const WindowInstance& getInstanceAt(int position) const {
        return instances[instanceHandles.getLiveHandle(uint16_t(position))];
    }
    // The instance whose window this is, or null.
    const WindowInstance* findInstance(const ZRWidget* window) const;

    // ---- Window sets ----
    int getWindowSetCount() const { return int(windowSets.size()); }
    WindowSet* getWindowSetAt(int index) const { return windowSets[size_t(index)].get(); }
    WindowSet* getWindowSet(ZRID id) const;
    int getWindowSetIndex(ZRID id) const;
    ZRID getLastWindowSetId() const { return lastWindowSetId; }

    ZRNode* writeWindowSet(const WindowSet& set) const { return set.writeWindowSet(registry); }
    void buildWindowSetFromCurrent(WindowSet& set, bool skipDying) const;
    void buildWindowSetFromCurrent(WindowSet& set, std::string_view name, bool skipDying) const;
    void saveCurrentWindowSet(std::string_view name);
    void loadWindowSet(ZRID id);
    void loadWindowSet(std::string_view name) { loadWindowSet(makeZRID(name)); }
    // Switches the live windows to the target: shared windows stay and move,
    // the difference is animated. Ignored while a switch is running.
    void applyWindowSet(const WindowSet& target);
    enum class MatchMode : int { Viewport = 0, NoViewport = 1, All = 2 };
    // False when the matcher refuses the sets; current is then as it came.
    bool matchWindowSets(WindowSet& current, const WindowSet& target, WindowSet& output);
    void matchBetween(WindowSetNode& floating, WindowSet& output, MatchMode mode);
    void checkInstanceLimits(WindowSet& set);
    bool isApplying() const { return applying; }
    bool deleteWindowSet(ZRID id);
    bool renameWindowSet(ZRID id, std::string_view name);
    bool moveWindowSet(ZRID id, bool up);
    // Fisher-Yates over the list; random(n) answers a number in [0, n).
    void shuffleWindowSets(const qk::Function<int(int)>& random);
    qk::ImmutableString makeUniqueWindowSetName() const;

    void writeWindowSets(ZRNode& node) const;
    // Saves as replaceFile does: through links, with the file's permission
    // bits, never half a file; false when it failed.
    bool writeWindowSetsToFile(std::string_view path) const;
    void readWindowSets(ZRNode& node, bool applyActive);
    // A file that exists but cannot be read, or holds no list of sets, is
    // moved aside so that the next write cannot lose it: to path + ".bad",
    // or ".bad2" and on when that name is taken, never over a file set
    // aside before. False in that case.
    bool readWindowSetsFromFile(std::string_view path, bool applyActive);

    qk::Signal<> windowSetsUpdated;
    qk::Signal<> windowSetsLoaded;
    qk::Signal<> windowSetsDeleted;

private:
    void placeNewWindow(ZRBaseWindow& window) const;
    void hideOnClose(WindowInstance& instance);
    WindowInstance* firstOf(const qk::LinkList& list) const;
    void freeInstance(WindowInstance& instance);

    WindowRegistry registry;
    WindowInstance instances[kMaxInstances];
    qk::HandleAllocatorT<kMaxInstances> instanceHandles;
    qk::LinkList shownLists[WindowRegistry::kMaxTypes];
    qk::LinkList hiddenLists[WindowRegistry::kMaxTypes];
    std::vector<std::unique_ptr<WindowSet>> windowSets;
    WidgetSafePtrT<ZRWidget> root;
    WidgetSafePtrT<ZRDockContainer> dockContainer;
    WidgetSafePtrT<ZRBaseWindow> ownerWindow;
    ZRID lastWindowSetId = 0;
    bool applying = false;
};

} // namespace zr
