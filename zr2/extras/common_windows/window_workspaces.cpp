/*
 * Builds a dock window from an embedded resource text and ties it to a WindowManager that holds
 * the saved window sets. onEvent sends button clicks to their methods by id, writes slider and
 * easing changes straight into the manager's static animation settings, and answers a new list
 * selection with showSelectedSet. The manager reports back through slots: an update refills the
 * list through setSources, and the deleted signal clears windowManager and ends the window.
 * Rename, delete and save finish in dialog callbacks, which test a WidgetSafePtrT first because
 * the widget may be gone by the time the user answers.
 */
#include "common_windows/window_workspaces.h"

#include "window_manager/zr_window_manager.h"

#include "qk/core/random.h"
#include "qk/string/format.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/compound/zr_easing_select.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_slider.h"
#include "zr/list/zr_list_view.h"
#include "zr/model/string_item.h"
#include "zr/runtime/context_services.h"

#include <utility>

namespace zr {

namespace {

// These ids are made from the same strings as the id entries in kContent, and onEvent switches on
// them. Changing a string in one place only leaves the button without its action.
constexpr ZRID kCloseButton = makeZRID("close_button");
constexpr ZRID kMoveUpButton = makeZRID("move_up_button");
constexpr ZRID kMoveDownButton = makeZRID("move_down_button");
constexpr ZRID kRenameButton = makeZRID("rename_button");
constexpr ZRID kApplyButton = makeZRID("apply_layout_button");
constexpr ZRID kDeleteButton = makeZRID("delete_button");
constexpr ZRID kMenuButton = makeZRID("menu_button");
constexpr ZRID kSaveButton = makeZRID("save_layout_button");
// The three menu entries are not click targets of their own: their ids arrive in the value of a
// click on the menu button.
constexpr ZRID kLoadLayouts = makeZRID("load_layouts");
constexpr ZRID kShuffleLayouts = makeZRID("shuffle_layouts");
constexpr ZRID kSaveLayouts = makeZRID("save_layouts");

// The window's widgets as resource text, nested by tabs. onInit looks up the lists, sliders,
// easings and the check box by these ids, and a lookup may give null, so the pointers are tested
// before use.
const char* const kContent = R"(WindowInfo
	title "Window Layouts"
ZRBoxLayout
	axis y
	css-class padding
	spacing 10
	parent-background 1
	ZRBoxLayout
		axis y
		spacing 10
		ZRBoxLayout
			cross-axis-size available
			spacing 10
			css-class ZRBox
			ZRBoxLayout
				css-class border
				ZRListView
					id layouts_list
			ZRBoxLayout
				axis y
				main-axis-align start
				cross-axis-size available
				gravity right top bottom
				spacing 5
				ZRButton
					id move_up_button
					text "Up"
				ZRButton
					id move_down_button
					text "Down"
				ZRMenuButton
					id menu_button
					text "..."
					items
						item "Save to File ..."
							id save_layouts
						item "Load from File ..."
							id load_layouts
						item "-"
						item "Shuffle"
							id shuffle_layouts
		ZRTabContainer
			gravity all
			ZRBoxLayout
				text Structure
				ZRBoxLayout
					axis y
					ZRLabel
						text Layout
					ZRListView
						id layout_tree
				ZRBoxLayout
					axis y
					ZRLabel
						text "Save Structure"
					ZRListView
						id save_tree
			ZRBoxLayout
				text Animation
				axis y
				ZRLabel
					text "Time Scale"
				ZRSlider
					id anim_scale_slider
				ZRLabel
					text Expansion
				ZREasingSelect
					id expand_easing
				ZRSlider
					id expand_slider
				ZRLabel
					text Contraction
				ZREasingSelect
					id contract_easing
				ZRSlider
					id contract_slider
	ZRBoxLayout
		css-class: "ZRMessageDialog button-layout"
		main-axis-align start
		ZRButton
			id rename_button
			css-class dialog-btn
			text Rename
		ZRButton
			id delete_button
			css-class dialog-btn
			text Delete
		ZRButton
			id apply_layout_button
			css-class dialog-btn
			text "Apply Layout"
		ZRCheckBox
			id auto_apply_checkbox
			text "Auto-Apply Layouts"
		ZRBoxLayout
			css-class: "ZRMessageDialog button-layout"
			main-axis-align end
			ZRButton
				id save_layout_button
				css-class dialog-btn
				text "Save Current"
			ZRButton
				id close_button
				css-class dialog-btn
				text Close
)";

// A name dialog of the OK/Cancel kind, pre-filled.
MessageDialog nameDialog(const char* title, const qk::ImmutableString& name) {
    MessageDialog dialog(MessageDialogKind::OkCancel);
    dialog.title = qk::ImmutableString(title);
    dialog.hasInput = true;
    dialog.inputText = name;
    dialog.inputPlaceholder = qk::ImmutableString("Layout Name");
    return dialog;
}

// The kind is left to the caller because the callbacks test different buttons: rename asks with
// OkCancel and waits for kOk, while save asks with YesNo and waits for kYes.
MessageDialog replaceDialog(MessageDialogKind kind, const qk::ImmutableString& name) {
    MessageDialog dialog(kind);
    dialog.title = qk::ImmutableString("Replace Window Layout");
    dialog.message =
        qk::formatImmutable("A layout named '{}' already exists.\nDo you want to replace it?", name.view());
    return dialog;
}

} // namespace

// The slots only get their callbacks here. They are connected at the end of onInit, so no signal
// arrives before the widgets are looked up and the list is filled.
WindowWorkspaces::WindowWorkspaces(WindowManager* manager) : windowManager(manager) {
    updatedSlot.setCallback(this, &WindowWorkspaces::onWindowSetsUpdated);
    loadedSlot.setCallback(this, &WindowWorkspaces::onWindowSetsLoaded);
    deletedSlot.setCallback(this, &WindowWorkspaces::onWindowSetsDeleted);
    // The root is a member and stays the same for the window's whole life; showSelectedSet only
    // exchanges the children below it.
    nodeSource.setRoot(&saveRoot);
}

WindowWorkspaces::~WindowWorkspaces() {
    // The list lets go of nodeSource first, since the nodes behind it are deleted next and both
    // members are destroyed before the base class is.
    if (saveTree != nullptr) saveTree->setSource(nullptr);
    saveRoot.deleteChildren();
}

void WindowWorkspaces::onInit() {
    setWindowSetting(8, false);
    loadResourceString(qk::ImmutableString(kContent));
    layoutsList = findWidget<ZRListView>(makeZRID("layouts_list"));
    layoutTree = findWidget<ZRListView>(makeZRID("layout_tree"));
    saveTree = findWidget<ZRListView>(makeZRID("save_tree"));
    animScaleSlider = findWidget<ZRSlider>(makeZRID("anim_scale_slider"));
    expandSlider = findWidget<ZRSlider>(makeZRID("expand_slider"));
    contractSlider = findWidget<ZRSlider>(makeZRID("contract_slider"));
    expandEasing = findWidget<ZREasingSelect>(makeZRID("expand_easing"));
    contractEasing = findWidget<ZREasingSelect>(makeZRID("contract_easing"));
    autoApplyCheckbox = findWidget<ZRCheckBox>(makeZRID("auto_apply_checkbox"));
    // The controls start from the current values, which are static in WindowManager and therefore
    // shared by every manager and every window of this type.
    if (animScaleSlider != nullptr) animScaleSlider->setValueDouble(WindowManager::ms_animDurationScale);
    if (expandSlider != nullptr) expandSlider->setValueDouble(WindowManager::ms_animDurationExpand);
    if (contractSlider != nullptr) contractSlider->setValueDouble(WindowManager::ms_animDurationContract);
    if (expandEasing != nullptr) expandEasing->setEasing(WindowManager::ms_animEasingExpand);
    if (contractEasing != nullptr) contractEasing->setEasing(WindowManager::ms_animEasingContract);
    setSources();
    // Without a manager the animation controls still work, but the list stays empty and no slot is
    // connected.
    if (windowManager == nullptr) return;
    if (layoutsList != nullptr) {
        // This has to follow setSources, because the rows must exist before one can be selected by
        // id.
        layoutsList->selectItemWithID(windowManager->getLastWindowSetId());
        layoutsList->scrollToSelectedRow(false);
    }
    updatedSlot.connect(windowManager->windowSetsUpdated);
    loadedSlot.connect(windowManager->windowSetsLoaded);
    deletedSlot.connect(windowManager->windowSetsDeleted);
}

// Refills the list in the manager's order and selects the same set again by id, not by row. With
// A, B, C listed and B selected, moving B up gives B, A, C with B still selected.
void WindowWorkspaces::setSources() {
    if (windowManager == nullptr || layoutsList == nullptr) return;
    // Clearing and reselecting rows could otherwise raise Changed events, and these would run
    // showSelectedSet and, with auto-apply ticked, load a layout. The earlier state is put back at
    // the end, so a caller that had already suspended events keeps them suspended.
    const bool wasSuspended = layoutsList->getFlag(wflag::kEventsSuspended);
    layoutsList->setFlag(wflag::kEventsSuspended, true);
    const ZRID selected = layoutsList->getSelectedID();
    if (saveTree != nullptr) saveTree->setSource(&nodeSource);
    StringItemSource& items = layoutsList->getItems();
    items.deleteAllItems();
    for (int i = 0; i < windowManager->getWindowSetCount(); ++i) {
        const WindowSet* set = windowManager->getWindowSetAt(i);
        // The row carries the set's own id, so the list's selected id can go to the manager's
        // calls unchanged.
        items.addStringItem(new StringItem(set->getName(), set->getId()));
    }
    layoutsList->selectItemWithID(selected);
    layoutsList->setFlag(wflag::kEventsSuspended, wasSuspended);
}

void WindowWorkspaces::onWindowSetsUpdated() {
    if (windowManager == nullptr) return;
    setSources();
    ZRWidget* saveButton = findWidget<ZRWidget>(kSaveButton);
    // A last focus on the save button is taken as the sign that the update comes from Save
    // Current, so the set just saved becomes the selected one. Other updates keep the selection
    // that setSources restored.
    if (layoutsList != nullptr && saveButton != nullptr && getLastFocus() == saveButton) {
        layoutsList->selectItemWithID(windowManager->getLastWindowSetId());
        layoutsList->scrollToSelectedRow(true);
    }
}

void WindowWorkspaces::onWindowSetsDeleted() {
    // Cleared before die, so whatever still runs during the shutdown finds null and returns early
    // instead of calling the manager.
    windowManager = nullptr;
    die();
}

// Reads the low four bits: 1 is l, 2 is r, 4 is t and 8 is b. A value of 5 gives "lt", 15 gives
// "all" and 0 gives an empty string; higher bits are ignored.
std::string WindowWorkspaces::gravityToString(Gravity gravity) {
    const int bits = int(gravity);
    if ((bits & 15) == 15) return "all";
    std::string out;
    if (bits & 1) out += "l";
    if (bits & 2) out += "r";
    if (bits & 4) out += "t";
    if (bits & 8) out += "b";
    return out;
}

std::string WindowWorkspaces::rowText(const WindowSetNode& node) {
    const WindowSetNodeData& d = node.data();
    const char* autoDelete = d.autoDelete == WindowSetNodeData::AutoDelete::One    ? "Delete when 1 child"
                             : d.autoDelete == WindowSetNodeData::AutoDelete::Zero ? "Delete when 0 children"
                                                                                   : "";
    // For a node on the X axis with regId 0, gravity bits 5, AutoDelete::One and a drag scale of
    // 0.5, the kind name is followed by X - [] (lt) Delete when 1 child  0.50. A regId other than
    // 0 puts "(unavailable)" between the square brackets.
    std::string text = qk::formatImmutable("{} {} - [{}] ({}) {}  {:.2f}", WindowSetNodeData::kindToStr(d.kind),
                                           d.axis == LayoutAxis::X ? "X" : "Y",
                                           d.regId != 0 ? "(unavailable)" : "", gravityToString(d.gravity),
                                           autoDelete, d.dragScale)
                           .toString();
    // Keeps a row's text to at most 255 bytes.
    if (text.size() > 255) text.resize(255);
    return text;
}

// Adds the node first and then its children, depth first, because each child needs the index its
// parent received.
void WindowWorkspaces::addRecursive(const WindowSetNode& node, const ItemIndex& parentIndex,
                                    StringItemSource& source) {
    auto* item = new StringItem(qk::ImmutableString(rowText(node)), 0);
    const WindowSetNodeData& d = node.data();
    // The first match wins, so the match flags hide the kind: a window node marked both deleted
    // and new shows "ws-deleted". A node that is neither flagged nor a window gets no image.
    const char* image = (d.matchFlags & windowset_match::kDeleted)    ? "ws-deleted"
                        : (d.matchFlags & windowset_match::kNew)      ? "ws-inserted"
                        : d.kind == WindowSetNodeKind::Window         ? "ws-window"
                                                                      : nullptr;
    if (image != nullptr) item->image = makeZRID(image);
    const ItemIndex index = source.addItem(parentIndex, item, false);
    // Without a valid index there is nothing to hang the children on, so the whole branch is left
    // out.
    if (!index.isValid()) return;
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) addRecursive(c, index, source);
}

void WindowWorkspaces::layoutToSource(StringItemSource& source, WindowSet& set) {
    source.deleteAllItems();
    // The set's root node gets a row of its own, so a filled tree has one top row.
    addRecursive(set.rootNode(), source.getRootIndex(), source);
}

// Shows the selected set in both trees and, with auto-apply ticked, loads it. layoutsList and
// windowManager are used without a test here; onEvent checks both before the call.
void WindowWorkspaces::showSelectedSet() {
    // Read at the start, because loading a layout further down may move the focus elsewhere.
    const bool focusHere = ZRWidget::getFocusedWidget() != nullptr && layoutsList->getFlag(wflag::kFocusChain);
    saveRoot.deleteChildren();
    if (saveTree != nullptr) saveTree->setSource(nullptr);
    if (layoutTree != nullptr) layoutTree->getItems().deleteAllItems();
    const ZRID id = layoutsList->getSelectedID();
    // If no set has the selected id, both trees simply stay empty.
    if (WindowSet* set = windowManager->getWindowSet(id)) {
        if (layoutTree != nullptr) layoutToSource(layoutTree->getItems(), *set);
        // The written node becomes a child of saveRoot and is removed by deleteChildren at the
        // next selection or in the destructor.
        saveRoot.addChild(windowManager->writeWindowSet(*set));
    }
    nodeSource.setRoot(&saveRoot);
    if (saveTree != nullptr) {
        saveTree->setSource(&nodeSource);
        saveTree->expandAllRecursive(false);
    }
    if (layoutTree != nullptr) layoutTree->expandAllRecursive(false);
    if (autoApplyCheckbox != nullptr && autoApplyCheckbox->getValue() != 0) {
        // Loading rearranges windows and may destroy this one, so members are touched afterwards
        // only if the pointer still holds. The focus then returns to the list, which lets the user
        // go on stepping through layouts with the keyboard.
        WidgetSafePtrT<ZRWidget> self(this);
        windowManager->loadWindowSet(id);
        if (self.get() != nullptr && focusHere) {
            activate(activation::kFocus, 0);
            ZRWidget::setFocusedWidget(layoutsList, 0);
        }
    }
}

void WindowWorkspaces::renameSelectedLayout() {
    if (windowManager == nullptr || layoutsList == nullptr) return;
    const ZRID oldId = layoutsList->getSelectedID();
    const WindowSet* set = windowManager->getWindowSet(oldId);
    if (set == nullptr) return;
    WidgetSafePtrT<ZRWidget> self(this);
    // The callbacks run after this method has returned, so they take copies of the pointers and
    // the old id instead of reading members through this.
    WindowManager* manager = windowManager;
    ZRListView* list = layoutsList;
    nameDialog("Raname Window Layout", set->getName())
        .show(this, [self, manager, list, oldId](ZRID button, ZRMessageDialog* dialog) {
            if (button != message_button::kOk || dialog == nullptr || self.get() == nullptr) return;
            const qk::ImmutableString name = dialog->getText();
            // A set's id is the id made from its name, so an equal id means the name was not
            // changed and there is nothing to do.
            if (name.empty() || makeZRID(name.view()) == oldId) return;
            // Shared by both ways to the rename: at once when the name is free, or after the
            // replace question. It tests self again because the window may close while that second
            // dialog is open.
            auto rename = [self, manager, list, oldId, name] {
                if (self.get() == nullptr) return;
                manager->renameWindowSet(oldId, name.view());
                list->scrollToSelectedRow(true);
            };
            if (manager->getWindowSet(makeZRID(name.view())) == nullptr) {
                rename();
                return;
            }
            replaceDialog(MessageDialogKind::OkCancel, name)
                .show(self.get(), [rename](ZRID answer, ZRMessageDialog*) {
                    if (answer == message_button::kOk) rename();
                });
        });
}

// Only the id goes into the callback, not the set pointer or a row number, since the list of sets
// may change while the question is open.
void WindowWorkspaces::deleteSelectedLayout() {
    if (windowManager == nullptr || layoutsList == nullptr) return;
    const ZRID id = layoutsList->getSelectedID();
    const WindowSet* set = windowManager->getWindowSet(id);
    if (set == nullptr) return;
    MessageDialog dialog(MessageDialogKind::OkCancel);
    dialog.title = qk::ImmutableString("Delete Window Layout");
    dialog.message = qk::formatImmutable("Are you sure you want to delete the layout '{}'?", set->getName().view());
    WidgetSafePtrT<ZRWidget> self(this);
    WindowManager* manager = windowManager;
    ZRListView* list = layoutsList;
    dialog.show(this, [self, manager, list, id](ZRID button, ZRMessageDialog*) {
        if (button != message_button::kOk || self.get() == nullptr) return;
        manager->deleteWindowSet(id);
        list->scrollToSelectedRow(true);
    });
}

// Static and given its owner from outside, so it needs no WindowWorkspaces instance; the owner
// only parents the dialogs and shows, by still being alive, that the answer counts.
void WindowWorkspaces::saveCurrentWindowSet(WindowManager* manager, ZRWidget* owner) {
    if (manager == nullptr || owner == nullptr) return;
    const qk::ImmutableString proposed = manager->makeUniqueWindowSetName();
    WidgetSafePtrT<ZRWidget> keep(owner);
    nameDialog("Save Window Layout", proposed)
        .show(owner, [keep, manager, proposed](ZRID button, ZRMessageDialog* dialog) {
            if (button != message_button::kOk || dialog == nullptr || keep.get() == nullptr) return;
            qk::ImmutableString name = dialog->getText();
            // An emptied field falls back to the proposed name, whereas the rename dialog gives up
            // on an empty one.
            if (name.empty()) name = proposed;
            if (manager->getWindowSet(makeZRID(name.view())) == nullptr) {
                manager->saveCurrentWindowSet(name.view());
                return;
            }
            // Any answer but Yes leaves the existing set as it is and saves nothing.
            replaceDialog(MessageDialogKind::YesNo, name)
                .show(keep.get(), [keep, manager, name](ZRID answer, ZRMessageDialog*) {
                    if (answer == message_button::kYes && keep.get() != nullptr) manager->saveCurrentWindowSet(name.view());
                });
        });
}

// Moves by id and not by row, so repeated presses carry the same set along for as long as it stays
// selected.
void WindowWorkspaces::moveSelectedLayout(bool up) {
    if (windowManager == nullptr || layoutsList == nullptr) return;
    windowManager->moveWindowSet(layoutsList->getSelectedID(), up);
    invokeProcess();
    layoutsList->scrollToSelectedRow(false);
}

void WindowWorkspaces::saveLayoutsToFile() {
    if (windowManager == nullptr) return;
    WindowManager* manager = windowManager;
    // The callback needs only the manager and the chosen path and uses nothing of this window.
    qk::Function<void(const qk::ImmutableString&)> write = [manager](const qk::ImmutableString& path) {
        manager->writeWindowSetsToFile(path.view());
    };
    FileDialog(FileDialogKind::Save).open(this, std::move(write));
}

void WindowWorkspaces::loadLayoutsFromFile() {
    if (windowManager == nullptr) return;
    WindowManager* manager = windowManager;
    qk::Function<void(const qk::ImmutableString&)> read = [manager](const qk::ImmutableString& path) {
        manager->readWindowSetsFromFile(path.view(), true);
    };
    FileDialog(FileDialogKind::Open).open(this, std::move(read));
}

void WindowWorkspaces::shuffleLayouts() {
    if (windowManager == nullptr) return;
    // The manager asks for each random number through this callback and passes the bound itself.
    windowManager->shuffleWindowSets([](int bound) { return qk::rand(bound); });
}

bool WindowWorkspaces::onEvent(const WidgetEvent& event) {
    const ZRID target = event.targetId();
    if (event.type == EventType::Click && windowManager != nullptr) {
        switch (target) {
        case kCloseButton: close(); return true;
        case kMoveUpButton: moveSelectedLayout(true); return true;
        case kMoveDownButton: moveSelectedLayout(false); return true;
        case kRenameButton: renameSelectedLayout(); return true;
        case kApplyButton:
            // Nothing of the window is read after the load, since a new layout may take the window
            // away.
            if (layoutsList != nullptr) windowManager->loadWindowSet(layoutsList->getSelectedID());
            return true;
        case kDeleteButton: deleteSelectedLayout(); return true;
        // The button serves as the dialog's owner. If it is not found, the owner is null and the
        // call does nothing.
        case kSaveButton: saveCurrentWindowSet(windowManager, findWidget<ZRWidget>(kSaveButton)); return true;
        case kMenuButton:
            // The click's value names the chosen entry; a click with any other value is still
            // consumed.
            if (ZRID(event.value) == kLoadLayouts) loadLayoutsFromFile();
            else if (ZRID(event.value) == kShuffleLayouts) shuffleLayouts();
            else if (ZRID(event.value) == kSaveLayouts) saveLayoutsToFile();
            return true;
        default: break;
        }
    }
    if (event.type == EventType::Changed) {
        // Each slider is paired with the static it edits, so a further duration needs only another
        // row. No manager is needed for this.
        const std::pair<ZRSlider*, double*> durations[] = {{animScaleSlider, &WindowManager::ms_animDurationScale},
                                                           {expandSlider, &WindowManager::ms_animDurationExpand},
                                                           {contractSlider, &WindowManager::ms_animDurationContract}};
        for (const auto& [slider, value] : durations) {
            // The null test matters, since a missing slider would otherwise match an event whose
            // target is null.
            if (slider == nullptr || event.target != slider) continue;
            *value = slider->getValueDouble();
            return true;
        }
        const std::pair<ZREasingSelect*, qk::Easing*> easings[] = {
            {expandEasing, &WindowManager::ms_animEasingExpand}, {contractEasing, &WindowManager::ms_animEasingContract}};
        for (const auto& [select, value] : easings) {
            if (select == nullptr || event.target != select) continue;
            *value = select->getEasing();
            return true;
        }
        // Reached for programmatic selections too if they raise Changed; setSources suspends the
        // list's events for that reason.
        if (event.target == layoutsList && layoutsList != nullptr && windowManager != nullptr) {
            showSelectedSet();
            return true;
        }
    }
    return ZRDockWindow::onEvent(event);
}

} // namespace zr
