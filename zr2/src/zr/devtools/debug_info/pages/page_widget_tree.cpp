/*
 * Shows a live widget tree beside the properties and CSS of the selected widget, and lets the user
 * pick a widget by pressing on it in the running interface. Selection drives the right side: a
 * change in the tree view or a pick leads to updatePropertySource, which hands the widget to the
 * header, the property list and both CSS panels. Three slots, connected when the page becomes
 * visible, bring in focus changes, input events and a per-frame call that refreshes hover state,
 * overlay, pending scroll and header. Picking works only while armed is set, and the rest of the
 * picked click is kept from its target. The page, its tree view, its window and its overlay are
 * excluded from the tree so that the tool doesn't inspect itself.
 */
#include "zr/devtools/debug_info/pages/page_widget_tree.h"

#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/containers/zr_window.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/pages/first_selected_index.h"
#include "zr/input/input_state.h"
#include "zr/list/zr_list_view.h"
#include "zr/list/zr_subtree_layout.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css_paint/css_widget_inspection.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

// Tabs in this text set the nesting of the widgets. The constructor looks up tree, property_list,
// right_tabs and css_header by id, and onEvent compares against filter and grouping, so renaming
// an id here means changing it there too.
constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle: \"Widget Tree\"\n"
                                 "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tdistribution gravity\n"
                                 "\tparent-background 1\n"
                                 "\tcross-axis-align start\n"
                                 "\tid outer_layout\n"
                                 "\tlp\n"
                                 "\t\tpref-width 464\n"
                                 "\t\tpref-height 234\n"
                                 "\tcross-axis-size available\n"
                                 "\tcss-class container-layout\n"
                                 "\tis-group-root true\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tcss-class container-layout\n"
                                 "\t\tdrag-resize adaptive\n"
                                 "\t\tZRListView\n"
                                 "\t\t\tid tree\n"
                                 "\t\t\ttree 1\n"
                                 "\t\t\tshow-header 0\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tmin-width 1\n"
                                 "\t\t\ttree-lines 1\n"
                                 "\t\t\tpaint-column-spaces 1\n"
                                 "\t\t\trow-spacing 0\n"
                                 "\t\t\tcolumn-sizing full-fixed\n"
                                 "\t\t\tscroll-axis-x\n"
                                 "\t\t\t\tscrollbar auto\n"
                                 "\t\t\t\talign start\n"
                                 "\t\t\t\tadapt-content grow\n"
                                 "\t\t\t\tadapt-to-content pref min\n"
                                 "\t\t\t\toverlay false\n"
                                 "\t\t\t\tauto-hide false\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\taxis y\n"
                                 "\t\t\tgravity all\n"
                                 "\t\t\tcss-class container-layout\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tmin-width 1\n"
                                 "\t\t\tZRLabel\n"
                                 "\t\t\t\tid css_header\n"
                                 "\t\t\t\tcss-class css-inspect-identity\n"
                                 "\t\t\t\tgravity left top right\n"
                                 "\t\t\t\ttext-align left\n"
                                 "\t\t\t\tsqueezable 1\n"
                                 "\t\t\tZRTabContainer\n"
                                 "\t\t\t\tid right_tabs\n"
                                 "\t\t\t\tgravity all\n"
                                 "\t\t\t\tZRBoxLayout\n"
                                 "\t\t\t\t\ttab-title Properties\n"
                                 "\t\t\t\t\taxis y\n"
                                 "\t\t\t\t\tcss-class container-layout\n"
                                 "\t\t\t\t\tZRBoxLayout\n"
                                 "\t\t\t\t\t\tcss-class container-layout\n"
                                 "\t\t\t\t\t\tpadding 0\n"
                                 "\t\t\t\t\t\tZREditField\n"
                                 "\t\t\t\t\t\t\tid filter\n"
                                 "\t\t\t\t\t\t\tcss-class no-border-rectangular\n"
                                 "\t\t\t\t\t\t\tgravity left top right\n"
                                 "\t\t\t\t\t\t\ttype search\n"
                                 "\t\t\t\t\t\tZRComboBox\n"
                                 "\t\t\t\t\t\t\ttext ...\n"
                                 "\t\t\t\t\t\t\tid grouping\n"
                                 "\t\t\t\t\t\t\tcss-class ZRMenuButton\n"
                                 "\t\t\t\t\t\t\tupdate-text false\n"
                                 "\t\t\t\t\t\t\titems\n"
                                 "\t\t\t\t\t\t\t\titem\n"
                                 "\t\t\t\t\t\t\t\t\ttext Flat\n"
                                 "\t\t\t\t\t\t\t\titem\n"
                                 "\t\t\t\t\t\t\t\t\ttext Category\n"
                                 "\t\t\t\t\t\t\t\titem\n"
                                 "\t\t\t\t\t\t\t\t\ttext: \"Class Hierarchy\"\n"
                                 "\t\t\t\t\tZRListView\n"
                                 "\t\t\t\t\t\tid property_list\n"
                                 "\t\t\t\t\t\ttree true\n"
                                 "\t\t\t\t\t\tselectable false\n"
                                 "\t\t\t\t\t\trow-spacing 1\n"
                                 "\t\t\t\t\t\tcolumn-spacing 10\n"
                                 "\t\t\t\t\t\tpaint-row-spaces true\n"
                                 "\t\t\t\t\t\tpaint-column-spaces true\n"
                                 "\t\t\t\t\t\tshow-header false\n"
                                 "\t\t\t\t\t\tindent-first-level false\n"
                                 "\t\t\t\t\t\tgravity left top bottom right\n"
                                 "\t\t\t\t\t\tcolumn-sizing full-fixed\n"
                                 "\t\t\t\t\t\tclick-expand true\n"
                                 "\t\t\t\t\t\tscroll-axis-x\n"
                                 "\t\t\t\t\t\t\tscrollbar auto\n"
                                 "\t\t\t\t\t\t\talign start\n"
                                 "\t\t\t\t\t\t\tadapt-content grow\n"
                                 "\t\t\t\t\t\t\tadapt-to-content pref min\n"
                                 "\t\t\t\t\t\t\toverlay false\n"
                                 "\t\t\t\t\t\t\tauto-hide false\n"
                                 "\t\t\t\t\t\tscroll-axis-y\n"
                                 "\t\t\t\t\t\t\tscrollbar auto\n"
                                 "\t\t\t\t\t\t\talign start\n"
                                 "\t\t\t\t\t\t\tadapt-content grow\n"
                                 "\t\t\t\t\t\t\tadapt-to-content\n"
                                 "\t\t\t\t\t\t\toverlay true\n"
                                 "\t\t\t\t\t\t\tauto-hide false\n";

// Events that finish a press. After a pick they are marked as handled, so the picked widget
// doesn't act on a click whose press it never received.
bool isSwallowedMouseEvent(EventType type) {
    return type == EventType::Click || type == EventType::LongClick || type == EventType::MouseUp;
}

} // namespace

// Slots get their callbacks here but stay unconnected until connectSlots. The layout has to be
// loaded before the findWidget calls, and each lookup may give null, which is why later uses test
// the pointers.
PageWidgetTree::PageWidgetTree() {
    focusSlot.setCallback(this, &PageWidgetTree::onWidgetFocusChanged);
    eventSlot.setCallback(this, &PageWidgetTree::onWidgetInvokeEvent);
    frameSlot.setCallback(this, &PageWidgetTree::onFrame);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    treeView = findWidget<ZRListView>(makeZRID("tree"));
    propertyList = findWidget<ZRListView>(makeZRID("property_list"));
    rightTabs = findWidget<ZRTabContainer>(makeZRID("right_tabs"));
    header = findWidget<ZRLabel>(makeZRID("css_header"));
    propertySource.setGroupBy(PropertyTreeItemSource::GroupBy::ClassHierarchy);
    propertyFilter.setFilterIsRecursive(true);
    // Property rows pass from propertySource through propertyFilter to propertyList, so a filter
    // string changes what the list shows without touching the source.
    propertyFilter.setInputSource(propertySource);
    if (propertyList != nullptr) propertyList->setSource(propertyFilter);
    if (rightTabs != nullptr) {
        // Both panels are members of the page: the container is given their addresses and must not
        // outlive or delete them. They follow the Properties tab that kContent declares.
        rightTabs->addPage(&stylesPanel, qk::ImmutableString("CSS Styles"));
        rightTabs->addPage(&computedPanel, qk::ImmutableString("CSS Computed"));
    }
}

// The page owns the overlay and deletes it here. The views are told to drop their sources, and
// hoverMark its index, because treeSource, propertySource and propertyFilter are members that die
// right after this body, while the views may still exist.
PageWidgetTree::~PageWidgetTree() {
    delete overlay.get();
    hoverMark.reset();
    if (propertyList != nullptr) propertyList->setSource(nullptr);
    if (treeView != nullptr) treeView->setSource(nullptr);
    disconnectSlots();
}

// Walks up from the parent to the nearest ZRWindow. Gives null while the page sits in no window,
// so callers test the result before asking it about ancestors.
ZRWidget* PageWidgetTree::inspectorWindow() const {
    for (ZRWidget* w = getParent(); w != nullptr; w = w->getParent())
        if (typedCast<ZRWindow>(w) != nullptr) return w;
    return nullptr;
}

void PageWidgetTree::onAdded(InvokeInfo info) {
    // The enclosing window can be found only once the page has a parent, so it is excluded here
    // and not in the constructor.
    treeSource.excludeWidget(inspectorWindow());
    updatePropertySource();
    ZRWindowPanel::onAdded(info);
}

void PageWidgetTree::onVisibilityChanged() {
    // This tests the page's own visibility and opacity, whereas the frame code uses
    // isVisibleCombined. A hidden page drops its slots and does no frame or input work.
    if (getVisibility() != Visibility::Visible || getOpacity() <= 0) {
        disconnectSlots();
        return;
    }
    connectSlots();
    // A root chosen earlier is kept when the page is shown again; the attached root is only the
    // fallback.
    ZRWidget* root = sourceRoot.get() != nullptr ? sourceRoot.get() : attachedRoot();
    if (root != nullptr) setSourceRootWidget(root);
}

ZRWidget* PageWidgetTree::attachedRoot() const {
    // A page or window not yet added to a root has only itself to show.
    ZRWidget* root = getParentRoot();
    return root == this || root == inspectorWindow() ? nullptr : root;
}

void PageWidgetTree::onProcess(const ProcessProps& props) {
    // Catches the case where the page became visible before it was attached to a usable root, or
    // where sourceRoot has become empty. Once a root is set, this branch is skipped.
    ZRWidget* root = sourceRoot.get() == nullptr && isVisibleCombined() ? attachedRoot() : nullptr;
    if (root != nullptr) {
        connectSlots();
        setSourceRootWidget(root);
    }
    updateHoveredRow();
    ZRWindowPanel::onProcess(props);
}

// Can run while the slots are already connected, since both onVisibilityChanged and onProcess call
// it. The context and the input state are tested separately, so one may be connected without the
// other.
void PageWidgetTree::connectSlots() {
    if (Context* context = ZRSystem::getCurrentContext())
        frameSlot.connect(ZRSystem::getContextSignals(context).beforeProcess);
    if (InputState* input = InputState::current()) {
        focusSlot.connect(input->focusChanged);
        eventSlot.connect(input->widgetEvent);
    }
}

void PageWidgetTree::disconnectSlots() {
    focusSlot.disconnect();
    eventSlot.disconnect();
    frameSlot.disconnect();
}

void PageWidgetTree::setSourceRootWidget(ZRWidget* root) {
    // Returns early only if the root is unchanged and both the source and the view already use it,
    // which spares the view a needless source reset. If any of the three differs, everything is
    // set again.
    if (root != sourceRoot.get()) sourceRoot = root;
    else if (root == treeSource.getRootWidget() && treeView != nullptr && treeView->getSource() == &treeSource)
        return;
    // The exclusions go in before the root, so they already apply when the source takes it and the
    // view starts reading from it.
    treeSource.excludeWidget(this);
    treeSource.excludeWidget(treeView);
    treeSource.setRootWidget(root);
    if (treeView != nullptr) treeView->setSource(&treeSource, nullptr);
}

ItemIndex PageWidgetTree::selectedIndex() {
    // An index has meaning only for the source that made it. Until the view shows treeSource there
    // is no selection that widgetOf could resolve.
    if (treeView == nullptr || treeView->getSource() != &treeSource) return ItemIndex::kInvalidIndex;
    return firstSelectedIndex(*treeView);
}

ZRWidget* PageWidgetTree::getSelectedWidget() { return treeSource.widgetOf(selectedIndex()); }

// Single point through which a new selection reaches the right side. The widget may be null, which
// the header shows as "(no selection)".
void PageWidgetTree::updatePropertySource() {
    ZRWidget* widget = getSelectedWidget();
    stylesPanel.setWidget(widget);
    computedPanel.setWidget(widget);
    updateHeader();
    propertySource.setPropertyListOfWidget(widget);
}

// The identity carries the widget's states (hover, active, focus...), which
// change after it was selected: the header follows them.
void PageWidgetTree::updateHeader() {
    if (header == nullptr) return;
    ZRWidget* widget = getSelectedWidget();
    const qk::ImmutableString text =
        widget != nullptr ? css::cssFormatWidgetIdentity(*widget) : qk::ImmutableString("(no selection)");
    // This runs on each frame the page is visible, so the label is written only when the text
    // really differs.
    if (text.view() != header->getText().view()) header->setText(text);
}

bool PageWidgetTree::onEvent(const WidgetEvent& event) {
    // Only Changed events from the page's own controls are handled here; other types and unknown
    // ids go on to the base class.
    if (event.type != EventType::Changed) return ZRWindowPanel::onEvent(event);
    const uint32_t id = event.targetId();
    if (id == makeZRID("filter")) {
        propertyFilter.setFilterString(event.target->getText());
        return true;
    }
    if (id == makeZRID("grouping")) {
        // The combo box value is cast straight to the enum, so the order of the items in kContent
        // and the values of GroupBy must stay in step.
        propertySource.setGroupBy(PropertyTreeItemSource::GroupBy(event.target->getValue()));
        updatePropertySource();
        return true;
    }
    if (id == makeZRID("tree")) {
        updatePropertySource();
        return true;
    }
    return ZRWindowPanel::onEvent(event);
}

// Order matters: the overlay picks its target from the hovered row and the mouse-over widget, so
// both are refreshed first. Otherwise it would trail the pointer by a frame.
void PageWidgetTree::onFrame() {
    updateHoveredRow();
    updateMouseOverWidget();
    updateOverlay();
    updateScrollToPicked();
    if (isVisibleCombined()) updateHeader();
}

// Keeps the widget whose row lies under the pointer, or null when the pointer is outside the tree
// view, the page isn't visible or the index belongs to another source.
void PageWidgetTree::updateHoveredRow() {
    ZRWidget* rowWidget = nullptr;
    ZRWidget* hovered = ZRWidget::getHoveredWidget();
    if (treeView != nullptr && isVisibleCombined() && hovered != nullptr &&
        (hovered == treeView || treeView->isAncestorOf(hovered))) {
        const ItemIndex index = treeView->getHoveredIndex();
        if (index.isValid() && index.source == &treeSource) rowWidget = treeSource.widgetOf(index);
    }
    if (rowWidget != hoveredRowWidget.get()) hoveredRowWidget = rowWidget;
}

void PageWidgetTree::updateMouseOverWidget() {
    ZRWidget* hovered = ZRWidget::getHoveredWidget();
    if (hovered != nullptr && sourceRoot.get() != nullptr && hovered->getParentRoot() == sourceRoot.get()) {
        // Over the tree view itself the state is cleared without calling markHovered. With
        // mouseOverWidget already null, the test further down returns too, so the view's own
        // hovered index isn't overwritten with an invalid one.
        if (treeView != nullptr && (hovered == treeView || treeView->isAncestorOf(hovered))) {
            mouseOverWidget = nullptr;
            hoverMark.reset();
        }
        ZRWidget* window = inspectorWindow();
        const bool insideWindow = window != nullptr && (hovered == window || window->isAncestorOf(hovered));
        // Widgets of the inspector's window and excluded widgets never become the mouse-over
        // widget; for them the code falls through and clears the previous one.
        if (!insideWindow && !treeSource.isAncestorExcluded(hovered, false)) {
            setMouseOverWidget(hovered);
            return;
        }
    }
    if (mouseOverWidget.get() == nullptr) return;
    mouseOverWidget = nullptr;
    markHovered(ItemIndex::kInvalidIndex);
}

void PageWidgetTree::setMouseOverWidget(ZRWidget* widget) {
    // Called on each frame with a hovered widget, so the index is built only when the widget
    // changes.
    if (widget == mouseOverWidget.get()) return;
    mouseOverWidget = widget;
    markHovered(treeSource.makeIndex(widget));
}

void PageWidgetTree::markHovered(const ItemIndex& index) {
    if (treeView == nullptr) return;
    hoverMark = treeView->getFirstParentIndexVisibleInTree(index);
    // The list view draws no mark for a hovered index; the call keeps the
    // view informed should it learn to.
    treeView->setHoveredIndex(hoverMark.get(), false);
}

void PageWidgetTree::updateOverlay() {
    // While armed the overlay follows the widget under the pointer; otherwise it follows the
    // widget of the hovered tree row. An invisible page has no target.
    ZRWidget* target = isVisibleCombined() ? (armed ? mouseOverWidget.get() : hoveredRowWidget.get()) : nullptr;
    if (overlay.get() == nullptr) {
        if (target == nullptr) return;
        // Created on first need. It is excluded from the tree at once, so it can't be listed or
        // picked, and the -1 makes the comparison below fail against any non-negative generation,
        // so a new overlay receives the palette.
        overlay = new InspectOverlay();
        treeSource.excludeWidget(overlay.get());
        paletteVersion = -1;
    }
    if (target != nullptr) {
        if (const css::StyleContext* styles = getStyleContext()) {
            if (int64_t(styles->getVariableGeneration()) != paletteVersion) {
                paletteVersion = styles->getVariableGeneration();
                overlay->setPalette(styles->variables);
            }
        }
    }
    // Also called with a null target, so the overlay learns that there is nothing left to outline.
    overlay->follow(target, inspectorWindow());
}

void PageWidgetTree::setArmed(bool on) {
    if (on == armed) return;
    // Stored before the latch is written, so a nested call with the same value returns at the
    // first test. The latch is written only if it disagrees.
    armed = on;
    if (inspectLatch != nullptr && (inspectLatch->getValue() != 0) != on) inspectLatch->setValue(on ? 1 : 0);
    // Switching off changes the target from the mouse-over widget to the hovered row, so the
    // overlay is updated now and not on the next frame.
    if (!on) updateOverlay();
}

// Returns whether the caller should stop. After a pick, MouseUp, Click and LongClick are marked
// handled, and other events stop here but leave handled alone. The next MouseDown ends this state
// and returns false, so that press is treated normally and can itself be a pick.
bool PageWidgetTree::swallowPickedEvent(const WidgetEvent& event, bool& handled) {
    if (!swallow) return false;
    if (isSwallowedMouseEvent(event.type)) {
        handled = true;
        return true;
    }
    if (event.type != EventType::MouseDown) return true;
    swallow = false;
    return false;
}

void PageWidgetTree::onWidgetInvokeEvent(ZRWidget* target, const WidgetEvent& event, bool& handled) {
    if (swallowPickedEvent(event, handled)) return;
    if (event.type != EventType::MouseDown || !armed || target == nullptr) return;
    ZRWidget* window = inspectorWindow();
    // Presses inside the inspector's window keep working while armed, so its own controls stay
    // usable.
    if (window != nullptr && (window == target || window->isAncestorOf(target))) return;
    if (treeSource.isAncestorExcluded(target, false)) return;
    selectWidget(target);
    if (armed) {
        armed = false;
        if (inspectLatch != nullptr && inspectLatch->getValue() != 0) inspectLatch->setValue(0);
        updateOverlay();
    }
    // Set even if selectWidget returned early, for example because the widget was already
    // selected: the press still counts as a pick and its release must not reach the target.
    swallow = true;
    handled = true;
}

void PageWidgetTree::selectWidget(ZRWidget* widget) {
    if (treeView == nullptr || treeView->getSource() != &treeSource) return;
    if (widget == nullptr || treeSource.isAncestorExcluded(widget, false)) return;
    // A pick in another root switches the whole tree to that root first, since the index below
    // must lie under the root being shown.
    if (widget->getParentRoot() != sourceRoot.get()) setSourceRootWidget(widget->getParentRoot());
    const ItemIndex index = treeSource.makeIndex(widget);
    if (!index.isValid()) return;
    if (selectedIndex() == index) return;
    const ItemIndex root = treeView->getRootIndex();
    // Refuses an index outside the part of the tree the view currently displays.
    if (!root.isValid() || (index != root && !treeSource.isAncestor(root, index))) return;
    treeView->selectIndex(index, ZRListView::SelectReason::Unknown, ZRListView::Select::Single);
    ZRSubtreeLayout* subtree = treeView->getSubtreeWidget(index, true);
    // Opens each enclosing branch so that the row can be seen. The walk starts at the parent,
    // which leaves the picked row's own expansion as it was.
    for (ZRSubtreeLayout* p = subtree != nullptr ? subtree->getParentTree() : nullptr; p != nullptr;
         p = p->getParentTree())
        p->setExpanded(true, false);
    // Newly opened rows may have no size yet, so scrolling is retried for up to 30 frames by
    // updateScrollToPicked.
    scrollCountdown = 30;
    updatePropertySource();
}

void PageWidgetTree::updateScrollToPicked() {
    if (scrollCountdown <= 0 || treeView == nullptr) return;
    --scrollCountdown;
    const ItemIndex selected = selectedIndex();
    ZRSubtreeLayout* subtree = selected.isValid() ? treeView->getSubtreeWidget(selected, true) : nullptr;
    if (subtree == nullptr) return;
    // The rectangle is read before scrolling. An empty one means the row wasn't laid out, so the
    // scroll can't be trusted and is tried again. If the row first has a size on the third frame,
    // the count goes 30, 29, 28, 27 and is then set to 0, which leaves later scrolling to the
    // user.
    const qk::RectT<int> before = subtree->getRect();
    treeView->scrollToItemRow(subtree, false);
    if (before.w > 0 && before.h > 0) scrollCountdown = 0;
}

} // namespace zr
