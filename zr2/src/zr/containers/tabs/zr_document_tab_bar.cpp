/*
 * Keeps a row of document tabs that callers address by index. The vector holds the order, and the
 * strip's children follow it with the end cap behind the last tab, so adding, removing and moving
 * change both. A tab that is contracting away has already left the vector while the strip still
 * shows it. Slot widths are tweened by pinning a tab's layout width and clearing it at the end. A
 * request to reveal a tab is noted first and carried out in onProcess.
 */
#include "zr/containers/tabs/zr_document_tab_bar.h"

#include "zr/animation/scroller.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <cmath>

namespace zr {

namespace {

// A missing manager counts as blocked, so after false the code may go on to use
// AnimationManager::current().
bool animationsBlocked() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    return manager == nullptr || manager->isBlocked();
}

// Pins a tab's width, given in pixels, in design units.
void pinWidth(ZRDocumentTab* tab, int px) {
    // Where one design unit covers two pixels, 100 px are pinned as 50. Zero and negative widths
    // pin the tab to 0.
    const int dip = px <= 0 ? 0 : tab->dimConv().pxToDip(qk::Vec2T<int>{px, 0}).x;
    // Starts from the parameters the tab already has, so that only its width changes.
    LayoutParams params = tab->getLayoutParams() != nullptr ? *tab->getLayoutParams() : LayoutParams();
    params.setWidth(dip);
    tab->setLayoutParams(params);
}

int unconstrainedWidth(ZRWidget* w) { return w->getPreferredSize(SizeConstraints()).prefWidth; }

// Tweens a tab's slot between two widths, then lets it find its own.
class SlotWidthAnimation : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(SlotWidthAnimation, WidgetAnimationObject)

public:
    SlotWidthAnimation(ZRDocumentTab* tab, int from, int to) : WidgetAnimationObject(tab), from(from), to(to) {}
    void onAnimationStart() override { pinWidth(tab(), from); }
    // A shrinking slot works the same way: from 200 to 100 at progress 0.25 gives 200 - 25 = 175.
    void onAnimationUpdate(double p) override { pinWidth(tab(), from + int(std::lround((to - from) * p))); }
    // The flag is ignored, so the tab goes back to its natural width however the tween ended. This
    // drops all layout parameters of the tab, not just the width.
    void onAnimationStop(bool) override { tab()->clearLayoutParams(); }

private:
    ZRDocumentTab* tab() const { return static_cast<ZRDocumentTab*>(widget); }
    int from, to;
};

} // namespace

ZRDocumentTabBar::ZRDocumentTabBar() : ZRBoxLayout(LayoutAxis::X) {
    addCSSClass(makeZRID("doc-tab-bar"));
    setMainAxisDistribution(LayoutDistribution::Gravity);
    setMainAxisAlign(MainAxisAlign::Start);
    setCrossAxisAlign(CrossAxisAlign::Gravity);
    setGravity(Gravity(uint8_t(Gravity::LeftRight) | uint8_t(Gravity::Top)));
    endCap.setIsFocusable(false);
    strip.addChildRelative(&endCap, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    addChildRelative(&strip, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

ZRDocumentTabBar::~ZRDocumentTabBar() {
    // A tween holds a pointer to its tab, so the tweens are ended while the tabs still exist.
    for (ZRDocumentTab* tab : tabs) abortSlotWidthAnimation(tab);
    // The end cap and the strip are members, not heap children, so they are detached here before
    // their own destructors run.
    if (endCap.getParent() == &strip) strip.removeChild(&endCap, InvokeInfo::Internal);
    if (strip.getParent() == this) removeChild(&strip, InvokeInfo::Internal);
}

void ZRDocumentTabBar::setCallbacks(void* userData, SelectFn select, CloseFn close, MoveFn move, ContextFn context) {
    user = userData;
    selectFn = select;
    closeFn = close;
    moveFn = move;
    contextFn = context;
}

// ---- Tabs ---------------------------------------------------------------------------------

void ZRDocumentTabBar::startSlotWidthAnimation(ZRDocumentTab* tab, int from, int to) {
    // Pinned at once, so that a layout done before the tween's first update does not show the slot
    // at its final width.
    pinWidth(tab, from);
    AnimationManager::current().startAnimation(new SlotWidthAnimation(tab, from, to), qk::Easing::Default,
                                               kSlotSeconds, AnimationTimeStart::FirstUpdate, 0.0);
}

void ZRDocumentTabBar::abortSlotWidthAnimation(ZRDocumentTab* tab) {
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
        animations->abortAnimations(tab, SlotWidthAnimation::staticTypeId());
}

int ZRDocumentTabBar::addTab(std::string_view title, bool animate) {
    auto* tab = new ZRDocumentTab();
    tab->setTitleText(title);
    // Goes in before the end cap, which has to stay the last child of the strip.
    strip.addChildRelative(tab, WidgetZRel::Before, &endCap, InvokeInfo::Normal);
    tabs.push_back(tab);
    // The target width is measured before the tab gets pinned to 0; measured afterwards it could
    // come out as the pinned width.
    if (animate && !animationsBlocked()) startSlotWidthAnimation(tab, 0, unconstrainedWidth(tab));
    return int(tabs.size()) - 1;
}

void ZRDocumentTabBar::removeTab(int index, bool animate) {
    ZRDocumentTab* tab = tabAt(index);
    if (tab == nullptr) return;
    abortSlotWidthAnimation(tab);
    // From here on the bar's queries no longer find the tab, even while it is still contracting on
    // screen.
    tabs.erase(tabs.begin() + index);
    // With tab 3 active, removing tab 1 makes the active index 2. Removing tab 3 itself leaves no
    // tab active; choosing a neighbour is up to the caller.
    if (activeIndex == index)
        activeIndex = -1;
    else if (activeIndex > index)
        --activeIndex;
    if (pressIndex == index) pressIndex = -1;
    if (animate) {
        // The strip deletes the tab when the contraction ends, so it must not be deleted here as
        // well.
        strip.animateChildContract(tab, ContractEndAction::Delete, qk::Easing::Default, kSlotSeconds);
        return;
    }
    strip.removeChild(tab);
    delete tab;
}

void ZRDocumentTabBar::removeTabsBatch(const std::vector<int>& indices) {
    if (indices.empty()) return;
    // Expects ascending indices. Of five tabs, {1, 3, 2} removes tabs 1 and 3 and keeps tab 2,
    // because the walk is already past 2 when that entry comes up.
    std::vector<ZRDocumentTab*> kept;
    std::vector<ZRDocumentTab*> gone;
    size_t next = 0;
    int last = -1;
    for (int i = 0; i < int(tabs.size()); ++i) {
        // Indices out of order or repeated are skipped.
        while (next < indices.size() && indices[next] < i) ++next;
        const bool remove = next < indices.size() && indices[next] == i && i > last;
        if (remove) {
            last = i;
            ++next;
            gone.push_back(tabs[size_t(i)]);
        } else {
            kept.push_back(tabs[size_t(i)]);
        }
    }
    // The vector is replaced before the widgets are deleted, so it never holds a pointer to a
    // deleted tab.
    tabs = kept;
    for (ZRDocumentTab* tab : gone) {
        abortSlotWidthAnimation(tab);
        strip.removeChild(tab);
        delete tab;
    }
    // The old indices no longer fit the shortened vector, so the active tab, the press and the
    // drag are all forgotten.
    activeIndex = -1;
    pressIndex = -1;
    dragging = false;
}

void ZRDocumentTabBar::setTabTitle(int index, std::string_view title) {
    if (ZRDocumentTab* tab = tabAt(index)) tab->setTitleText(title);
}

void ZRDocumentTabBar::setTabTooltip(int index, std::string_view text) {
    if (ZRDocumentTab* tab = tabAt(index)) tab->setTabTooltip(text);
}

void ZRDocumentTabBar::setTabModified(int index, bool on) {
    if (ZRDocumentTab* tab = tabAt(index)) tab->setModified(on);
}

void ZRDocumentTabBar::setActiveTab(int index) {
    // The old tab is unmarked first, so that setting the same index again leaves it selected. An
    // index outside the range, such as -1, selects nothing. The select callback is not called, so
    // its receiver can call this method without a loop.
    if (ZRDocumentTab* old = tabAt(activeIndex)) old->setSelected(false);
    activeIndex = index;
    if (ZRDocumentTab* now = tabAt(index)) now->setSelected(true);
}

void ZRDocumentTabBar::moveTab(int from, int to) {
    const int n = getNumTabs();
    if (from < 0 || to < 0 || from == to || from >= n || to >= n) return;
    ZRDocumentTab* tab = tabs[size_t(from)];
    // The target index is the place the tab has after the move. With A B C D, moving 0 to 2
    // inserts A before D and gives B C A D; moving 3 to 1 inserts D before B and gives A D B C.
    // The reference is picked while the tab is still in the vector, hence the extra 1 when moving
    // right.
    ZRWidget* reference = &endCap;
    if (to < from)
        reference = tabs[size_t(to)];
    else if (to + 1 < n)
        reference = tabs[size_t(to + 1)];
    strip.removeChild(tab);
    strip.addChildRelative(tab, WidgetZRel::Before, reference, InvokeInfo::Normal);
    tabs.erase(tabs.begin() + from);
    tabs.insert(tabs.begin() + to, tab);
}

void ZRDocumentTabBar::animateTabResize(int index) {
    ZRDocumentTab* tab = tabAt(index);
    if (tab == nullptr) return;
    abortSlotWidthAnimation(tab);
    if (animationsBlocked()) return;
    // Starts from the width last laid out, so a title that changes in the middle of a tween
    // carries on from where the slot stands.
    const int now = tab->getRect().w;
    const int wanted = unconstrainedWidth(tab);
    if (now != wanted) startSlotWidthAnimation(tab, now, wanted);
}

void ZRDocumentTabBar::scrollTabIntoView(int index) {
    // A tab just added has no position before layout, so the scroll waits for onProcess. A second
    // call before then replaces the first.
    pendingRevealIndex = index;
    invalidateLayout(1);
}

void ZRDocumentTabBar::applyEndCapWidth() {
    LayoutParams params;
    params.setWidth(kEndCapWidth);
    endCap.setLayoutParams(params);
    endCapWidth = kEndCapWidth;
}

void ZRDocumentTabBar::syncEndCapWidth() {
    // The stored width is -1 until it is first applied. It is in design units, so a change of
    // scale needs no new value.
    if (endCapWidth != kEndCapWidth) applyEndCapWidth();
}

void ZRDocumentTabBar::onUIScaleChanged(float scale) {
    ZRBoxLayout::onUIScaleChanged(scale);
    syncEndCapWidth();
}

void ZRDocumentTabBar::onProcess(const ProcessProps& props) {
    if (endCapWidth == -1) applyEndCapWidth();
    ZRBoxLayout::onProcess(props);
    // Taken and cleared before use, so a request is tried once and then dropped, even if its index
    // no longer names a tab.
    const int index = pendingRevealIndex;
    pendingRevealIndex = -1;
    ZRDocumentTab* tab = tabAt(index);
    if (tab == nullptr) return;
    if (!animationsBlocked()) {
        if (Scroller* scroller = getOrCreateScroller(&strip))
            scroller->scrollIntoView(tab, ScrollIntoViewAlign::Nearest, ScrollIntoViewAlign::None, 1.0);
    } else {
        scrollDescendantIntoView(&strip, tab, ScrollIntoViewAlign::Nearest, ScrollIntoViewAlign::None);
    }
}

// ---- Queries --------------------------------------------------------------------------------

int ZRDocumentTabBar::indexOfTab(const ZRDocumentTab* tab) const {
    if (tab == nullptr) return -1;
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i] == tab) return int(i);
    return -1;
}

ZRDocumentTab* ZRDocumentTabBar::tabAt(int index) const {
    return index >= 0 && index < getNumTabs() ? tabs[size_t(index)] : nullptr;
}

ZRDocumentTab* ZRDocumentTabBar::tabFromTarget(ZRWidget* target) {
    for (ZRWidget* w = target; w != nullptr; w = w->getParent())
        if (auto* tab = typedCast<ZRDocumentTab>(w)) return tab;
    return nullptr;
}

int ZRDocumentTabBar::dropIndexAt(int rootX) const {
    if (tabs.empty()) return -1;
    // Tab rectangles do not include the scroll offset, so it is added to the pointer. With tabs
    // 100 px wide from 0 and a scroll of 50, a pointer at 120 in the strip becomes 170; the first
    // middle beyond that is 250, so the result is 2. Past the last middle the last tab is
    // returned.
    const int x = strip.convertFromRoot(qk::Vec2T<int>{rootX, 0}).x + strip.getOverflowScroll();
    for (size_t i = 0; i < tabs.size(); ++i) {
        const qk::RectT<int>& r = tabs[i]->getRect();
        if (r.x + r.w / 2 > x) return int(i);
    }
    return getNumTabs() - 1;
}

bool ZRDocumentTabBar::tabFullyVisible(int index) const {
    ZRDocumentTab* tab = tabAt(index);
    // A tab with no width, such as one not laid out yet, does not count as visible.
    if (tab == nullptr || tab->getRect().w <= 0) return false;
    const int x = tab->getRect().x - strip.getOverflowScroll();
    const qk::RectT<int> p = strip.getPaddingRect();
    return x >= p.x && x + tab->getRect().w <= p.x + p.w;
}

bool ZRDocumentTabBar::tabAnimating(int index) const {
    ZRDocumentTab* tab = tabAt(index);
    if (tab == nullptr) return false;
    // Two kinds of animation can run: the slot tween started here and the strip's own child
    // animations. Either one counts.
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    if (animations != nullptr && animations->getFirstWidgetAnimation(tab, SlotWidthAnimation::staticTypeId()))
        return true;
    return strip.isChildAnimating(tab);
}

bool ZRDocumentTabBar::stripScrollSettled() const {
    Scroller* scroller = getScroller(&strip);
    // Without a scroller no animated scroll can be under way.
    if (scroller == nullptr) return true;
    const int state = int(scroller->getState());
    return state != 2 && state != 3 && state != 5;
}

int ZRDocumentTabBar::tabWidth(int index) const {
    ZRDocumentTab* tab = tabAt(index);
    return tab != nullptr ? tab->getRect().w : -1;
}

int ZRDocumentTabBar::tabLayoutParamsWidth(int index) const {
    ZRDocumentTab* tab = tabAt(index);
    // The result -1 stands for a missing tab as well as for one without layout parameters, as
    // after a tween has ended.
    if (tab == nullptr || tab->getLayoutParams() == nullptr) return -1;
    return tab->getLayoutParams()->getWidth();
}

qk::RectT<int> ZRDocumentTabBar::tabRect(int index) const {
    ZRDocumentTab* tab = tabAt(index);
    if (tab == nullptr) return {};
    const qk::RectT<int>& r = tab->getRect();
    const qk::RectT<int>& s = strip.getRect();
    // Converts to the bar's coordinates. A tab at 300 in a strip at 10 that is scrolled by 120
    // lies at 190.
    return {r.x + s.x - strip.getOverflowScroll(), r.y + s.y, r.w, r.h};
}

} // namespace zr
