/*
 * Gives each window it opens a slot in a fixed array and keeps that slot in a shown or a hidden
 * list for its window type. showWindow fills a slot, hiding and restoring only move it between the
 * lists, and the listener's delete callback leads to freeInstance, which gives it back. The window
 * sets are a separate ordered list, searched by an id that follows from the set's name. The
 * methods here that change this list emit windowSetsUpdated last, so that receivers find the list
 * and lastWindowSetId already settled.
 */
#include "window_manager/zr_window_manager.h"

#include "window_manager/zr_windowset_builder.h"

#include "qk/string/format.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_window.h"

#include <algorithm>

namespace zr {

namespace {

// Unscaled sizes; placeNewWindow passes them through the root's dimension converter before use.
constexpr int kPlacementMargin = 20;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 300;

} // namespace

double WindowManager::ms_animDurationScale = 1.0;
double WindowManager::ms_animDurationExpand = 0.5;
qk::Easing WindowManager::ms_animEasingExpand = qk::Easing::EaseOutSine;
double WindowManager::ms_animDurationContract = 0.5;
qk::Easing WindowManager::ms_animEasingContract = qk::Easing::EaseOutSine;
double WindowManager::ms_animDurationWindowRect = 0.5;
qk::Easing WindowManager::ms_animEasingWindowRect = qk::Easing::EaseOutSine;

void WindowManager::WindowListener::onWidgetDelete(ZRWidget* widget) {
    (void)widget;
    if (instance != nullptr && instance->manager != nullptr) instance->manager->windowDeleted(instance);
}

WindowManager::WindowManager() {
    // The listener lives inside its slot and the slots never move, so this link is set once and
    // holds through every reuse of the slot.
    for (WindowInstance& instance : instances) instance.listener.instance = &instance;
}

WindowManager::WindowManager(ZRWidget* rootWidget) : WindowManager() { setRootWidget(rootWidget); }

WindowManager::~WindowManager() {
    // Receivers are told first, while the manager is still whole, so that they can drop their
    // pointers to it.
    windowSetsDeleted.emit();
    for (int i = 0; i < getInstanceCount(); ++i) {
        WindowInstance& instance = getInstanceAt(i);
        if (instance.window == nullptr) continue;
        // The windows may outlive the manager. The close callback captures this and the listener
        // is part of the instances array, so both must be detached before they go.
        instance.window->setOnCloseRequest({});
        instance.window->removeListener(instance.listener);
    }
    root = nullptr;
    dockContainer = nullptr;
    ownerWindow = nullptr;
}

void WindowManager::setDockContainer(ZRDockContainer* container) { dockContainer = container; }
void WindowManager::setOwnerWindow(ZRBaseWindow* window) { ownerWindow = window; }

WindowManager::WindowInstance* WindowManager::firstOf(const qk::LinkList& list) const {
    return static_cast<WindowInstance*>(list.getHead());
}

// Takes the largest of the current, minimum and fitting sizes, then caps it to the root less its
// margins; the cap comes last and so beats the minimum. At scale 1, in a root of 1000x800 at 0,0,
// a new window that fits 300x500 becomes 400x500 at 300,150.
void WindowManager::placeNewWindow(ZRBaseWindow& window) const {
    const qk::DimensionConverter dim = root->dimConv();
    const int margin = dim.scaleInt(kPlacementMargin);
    const qk::RectT<int> rootRect = root->getRect();
    const qk::RectT<int> fit = window.getResizeToFitContentRect(0);
    const qk::RectT<int> current = window.getRect();
    int width = std::max(current.w, std::max(dim.scaleInt(kMinWidth), fit.w));
    int height = std::max(current.h, std::max(dim.scaleInt(kMinHeight), fit.h));
    width = std::min(width, rootRect.w - 2 * margin);
    height = std::min(height, rootRect.h - 2 * margin);
    window.setRect(rootRect.x + margin + (rootRect.w - 2 * margin - width) / 2,
                   rootRect.y + margin + (rootRect.h - 2 * margin - height) / 2, width, height);
}

// Tries three ways in order: bring back a hidden KeepAlive window, activate the newest shown one
// if the type is at its limit, or make a new one. Returns null for an invalid handle, a missing
// root, a full slot array or a factory that yields nothing.
ZRBaseWindow* WindowManager::showWindow(Handle h) {
    if (!registry.isValidHandle(h) || root.get() == nullptr) return nullptr;
    const WindowRegistry::Entry& entry = registry.getEntry(h);
    const bool keepAlive = (entry.params.flags & WndowRegistrationParams::KeepAlive) != 0;
    if (keepAlive && !hiddenLists[h].isEmpty()) {
        WindowInstance* instance = firstOf(hiddenLists[h]);
        if (instance->window == nullptr) return nullptr;
        restoreWindowInstance(instance);
        return instance->window;
    }
    // Only shown windows count towards the limit, and a maxInstances of 0 means there is none.
    if (entry.params.maxInstances > 0 && shownLists[h].getCount() >= entry.params.maxInstances) {
        WindowInstance* newest = static_cast<WindowInstance*>(shownLists[h].getTail());
        newest->window->activate(activation::kFocus, 0);
        return newest->window;
    }
    // The slot is taken before the window is made, so a full array never leaves a window without
    // one. If the factory fails, the slot goes straight back.
    const uint16_t slot = instanceHandles.alloc();
    if (slot == qk::kInvalidHandle) return nullptr;
    root->makeWidgetDefaultsCurrent();
    WindowRegistry::Factory factory = entry.factory;
    ZRWindow* window = factory ? factory() : nullptr;
    if (window == nullptr) {
        instanceHandles.free(slot);
        return nullptr;
    }
    root->addChildRelative(window, WidgetZRel::Before, nullptr);
    placeNewWindow(*window);
    if (ownerWindow.get() != nullptr) window->setOwner(ownerWindow.get());
    WindowInstance& instance = instances[slot];
    // All fields are set before the listener is attached, because the delete callback needs
    // manager and window to find and free the slot.
    instance.window = window;
    instance.manager = this;
    instance.handle = h;
    shownLists[h].addLast(&instance);
    window->addListener(instance.listener);
    if (keepAlive) hideOnClose(instance);
    return window;
}

// Turns a close request into hiding: the veto keeps the widget alive and its slot stays taken,
// ready for showWindow to restore. The callback holds a pointer to the slot, which stays valid as
// long as the manager does.
void WindowManager::hideOnClose(WindowInstance& instance) {
    WindowInstance* target = &instance;
    instance.window->setOnCloseRequest([this, target](CloseRequest& request) {
        request.veto();
        hideWindowInstance(target);
    });
}

ZRBaseWindow* WindowManager::showOrActivateWindow(Handle h) {
    if (registry.isValidHandle(h) && !shownLists[h].isEmpty()) {
        // Picks the head of the list, the window shown the longest, whereas showWindow at its
        // limit picks the tail.
        ZRBaseWindow* window = firstOf(shownLists[h])->window;
        window->activate(activation::kFocus, 0);
        return window;
    }
    return showWindow(h);
}

ZRBaseWindow* WindowManager::getOpenWindow(Handle h) const {
    if (!registry.isValidHandle(h) || shownLists[h].isEmpty()) return nullptr;
    return firstOf(shownLists[h])->window;
}

void WindowManager::getOpenWindows(Handle h, std::vector<ZRBaseWindow*>& out) const {
    // Cleared before the handle is checked, so an invalid handle gives an empty list and not the
    // caller's old content. Hidden windows are not listed.
    out.clear();
    if (!registry.isValidHandle(h)) return;
    for (qk::Link* link = shownLists[h].getHead(); link != nullptr; link = link->getNext())
        out.push_back(static_cast<WindowInstance*>(link)->window);
}

void WindowManager::hideWindowInstance(WindowInstance* instance) {
    // The list the instance is in serves as its state, so hiding a window that is already hidden
    // does nothing. restoreWindowInstance uses the mirror image of this check.
    if (instance == nullptr || instance->getList() != &shownLists[instance->handle]) return;
    shownLists[instance->handle].remove(instance);
    hiddenLists[instance->handle].addLast(instance);
    instance->window->setVisibility(Visibility::Gone);
}

void WindowManager::restoreWindowInstance(WindowInstance* instance) {
    if (instance == nullptr || instance->getList() != &hiddenLists[instance->handle]) return;
    hiddenLists[instance->handle].remove(instance);
    shownLists[instance->handle].addLast(instance);
    instance->window->setVisibility(Visibility::Visible);
    instance->window->activate(activation::kFocus, 0);
}

// Works from either list, since the instance itself knows which one holds it. The null window
// marks the slot as free, which keeps windowDeleted from freeing it twice. The slot number is the
// distance from the start of the array: &instances[5] gives 5.
void WindowManager::freeInstance(WindowInstance& instance) {
    if (qk::LinkList* list = instance.getList()) list->remove(&instance);
    instance.listener.stopListening();
    instance.window = nullptr;
    instance.handle = WindowRegistry::kInvalid;
    instanceHandles.free(uint16_t(&instance - instances));
}

void WindowManager::windowDeleted(WindowInstance* instance) {
    if (instance != nullptr && instance->window != nullptr) freeInstance(*instance);
}

const WindowManager::WindowInstance* WindowManager::findInstance(const ZRWidget* window) const {
    for (int i = 0; i < getInstanceCount(); ++i) {
        if (getInstanceAt(i).window == window) return &getInstanceAt(i);
    }
    return nullptr;
}

void WindowManager::closeAllWindows() {
    // Closing a window can delete it, which frees its slot and shifts the live positions. The loop
    // therefore runs over a copy of guarded pointers and skips windows that are gone by their
    // turn. Hidden instances are included.
    std::vector<WidgetSafePtrT<ZRBaseWindow>> windows;
    for (int i = 0; i < getInstanceCount(); ++i) windows.emplace_back(getInstanceAt(i).window);
    for (WidgetSafePtrT<ZRBaseWindow>& window : windows) {
        if (window.get() != nullptr) window->close();
    }
}

void WindowManager::killAllWindows() {
    // Uses the same guarded copy as closeAllWindows, because die() can likewise lead to slots
    // being freed during the loop.
    std::vector<WidgetSafePtrT<ZRBaseWindow>> windows;
    for (int i = 0; i < getInstanceCount(); ++i) windows.emplace_back(getInstanceAt(i).window);
    for (WidgetSafePtrT<ZRBaseWindow>& window : windows) {
        if (window.get() != nullptr) window->die();
    }
}

// ---- Window sets ----

WindowSet* WindowManager::getWindowSet(ZRID id) const {
    const int index = getWindowSetIndex(id);
    return index < 0 ? nullptr : windowSets[size_t(index)].get();
}

int WindowManager::getWindowSetIndex(ZRID id) const {
    for (size_t i = 0; i < windowSets.size(); ++i) {
        if (windowSets[i]->getId() == id) return int(i);
    }
    return -1;
}

void WindowManager::buildWindowSetFromCurrent(WindowSet& set, bool skipDying) const {
    // The dock container processes first, so the builder reads the layout after that step.
    if (ZRDockContainer* dock = dockContainer.get()) dock->invokeProcess();
    WindowSetBuilder::buildFromCurrrent(*this, set, skipDying);
    set.setName({});
}

void WindowManager::buildWindowSetFromCurrent(WindowSet& set, std::string_view name, bool skipDying) const {
    buildWindowSetFromCurrent(set, skipDying);
    // Must follow the build, because the other overload clears the name at its end.
    set.setName(name);
}

void WindowManager::saveCurrentWindowSet(std::string_view name) {
    auto set = std::make_unique<WindowSet>();
    buildWindowSetFromCurrent(*set, name, true);
    lastWindowSetId = set->getId();
    // A set saved under a name already in the list replaces the old one at its position; a new
    // name goes to the end.
    const int index = getWindowSetIndex(set->getId());
    if (index >= 0) windowSets[size_t(index)] = std::move(set);
    else windowSets.push_back(std::move(set));
    windowSetsUpdated.emit();
}

bool WindowManager::deleteWindowSet(ZRID id) {
    const int index = getWindowSetIndex(id);
    if (index < 0) return false;
    // Without this the last id would name a set that is no longer in the list.
    if (lastWindowSetId == id) lastWindowSetId = 0;
    windowSets.erase(windowSets.begin() + index);
    windowSetsUpdated.emit();
    return true;
}

bool WindowManager::renameWindowSet(ZRID id, std::string_view name) {
    WindowSet* set = getWindowSet(id);
    if (set == nullptr) return false;
    const ZRID newId = makeZRID(name);
    // An unchanged id counts as success, but nothing is renamed and no signal goes out.
    if (newId == id) return true;
    // Ids must stay unique, so another set that already has the new name gives way: renaming A to
    // B leaves one B, at A's position among the rest. The set pointer survives the erase, because
    // the vector moves only the owning pointers.
    for (size_t i = 0; i < windowSets.size(); ++i) {
        if (windowSets[i].get() != set && windowSets[i]->getId() == newId) {
            windowSets.erase(windowSets.begin() + ptrdiff_t(i));
            break;
        }
    }
    if (lastWindowSetId == id) lastWindowSetId = newId;
    set->setName(name);
    windowSetsUpdated.emit();
    return true;
}

bool WindowManager::moveWindowSet(ZRID id, bool up) {
    const int index = getWindowSetIndex(id);
    if (index < 0) return false;
    // Up means towards index 0. The first set cannot go up nor the last one down; both cases
    // return false without a signal.
    const int other = up ? index - 1 : index + 1;
    if (other < 0 || other >= getWindowSetCount()) return false;
    std::swap(windowSets[size_t(index)], windowSets[size_t(other)]);
    windowSetsUpdated.emit();
    return true;
}

void WindowManager::shuffleWindowSets(const qk::Function<int(int)>& random) {
    const int count = getWindowSetCount();
    for (int i = 0; i + 1 < count; ++i) {
        // Draws from the positions not yet settled, i itself included. Three sets call random(3)
        // and then random(2); the last one has no choice left.
        const int j = i + random(count - i);
        std::swap(windowSets[size_t(i)], windowSets[size_t(j)]);
    }
    windowSetsUpdated.emit();
}

qk::ImmutableString WindowManager::makeUniqueWindowSetName() const {
    // Counting starts one past the number of sets and goes on until a name is free: with three
    // sets, one of them called "Window Set 4", the result is "Window Set 5".
    for (int n = getWindowSetCount() + 1;; ++n) {
        qk::ImmutableString name = qk::formatImmutable("Window Set {}", n);
        // Shortened before the lookup, so the name tested is exactly the name returned.
        if (name.size() > 63) name = qk::ImmutableString(name.view().substr(0, 63));
        if (getWindowSet(makeZRID(name.view())) == nullptr) return name;
    }
}

} // namespace zr
