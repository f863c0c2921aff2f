/*
 * Turns key presses, shortcut events and menu clicks into the document's commands. Key presses are
 * matched by character and exact modifiers, the other two by the command id in the event's value.
 * File commands go on to the host window and do nothing without one. A true result means the event
 * was matched, even if the command then had nothing to do.
 */
#include "resource_editor/res_edit_window_base.h"
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/resource_editor_host.h"

#include "text_editor/zr_text_editor.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

// The character of a key event; a letter or digit key without one counts
// as its lower-case letter or digit.
int32_t keyCharacter(const WidgetEvent& event) {
    // A character the event carries wins over the key code. Without one, the key for C gives 'a' +
    // 2, which is 'c', whether or not Shift is held.
    if (event.character != 0) return event.character;
    const uint32_t key = uint32_t(event.key);
    if (event.key >= Key::A && event.key <= Key::Z) return int32_t('a' + (key - uint32_t(Key::A)));
    if (event.key >= Key::Digit0 && event.key <= Key::Digit9) return int32_t('0' + (key - uint32_t(Key::Digit0)));
    return 0;
}

// Searches depth first, starting with the widget itself, which must not be null.
ZRTextEditor* findTextEditor(ZRWidget* widget) {
    if (auto* editor = typedCast<ZRTextEditor>(widget)) return editor;
    for (ZRWidget* c = widget->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (ZRTextEditor* found = findTextEditor(c)) return found;
    return nullptr;
}

} // namespace

void ResourceEditorData::cmdNew() {
    if (ResourceEditorHost* h = getMainWindow()) h->checkSaveNewFile();
}

void ResourceEditorData::cmdOpen() {
    if (ResourceEditorHost* h = getMainWindow()) h->checkSaveOpenFile();
}

void ResourceEditorData::cmdSave() {
    if (ResourceEditorHost* h = getMainWindow()) h->fileSave();
}

void ResourceEditorData::cmdSaveAs() {
    if (ResourceEditorHost* h = getMainWindow()) h->fileSaveAs();
}

void ResourceEditorData::cmdFind() {
    ResourceEditorHost* h = getMainWindow();
    // With the source pane closed there is no editor to search, and the command quietly does
    // nothing.
    ResEditWindowBase* pane = h != nullptr ? h->findOpenPane("WindowSourceEditor") : nullptr;
    ZRTextEditor* editor = pane != nullptr ? findTextEditor(pane) : nullptr;
    if (editor != nullptr) editor->showHideSearchWindow(true);
}

bool ResourceEditorData::handleShortcut(const WidgetEvent& event, Origin origin) {
    using namespace modifier;
    if (event.type == EventType::KeyDown) {
        // The four modifiers are compared as a whole and other bits are ignored. Super+S saves and
        // Super+Shift+S saves under a new name, but Ctrl+Super+S matches neither and is left to
        // others.
        const ModifierKeys mods = event.modifierKeys & (kCtrl | kShift | kAlt | kSuper);
        switch (keyCharacter(event)) {
        case 'o':
            if (mods != kSuper) break;
            cmdOpen();
            return true;
        // With Shift held the event may carry 'S', or no character and so 's'; both must lead
        // here.
        case 's':
        case 'S':
            if (mods == kSuper) cmdSave();
            else if (mods == (kSuper | kShift)) cmdSaveAs();
            else break;
            return true;
        case 'd':
            if (mods != kSuper) break;
            cmdDuplicate(origin);
            return true;
        case 'n':
            if (mods != kSuper) break;
            cmdNew();
            return true;
        default: break;
        }
        return false;
    }
    if (event.type != EventType::Shortcut && event.type != EventType::Click) return false;
    switch (ZRID(event.value)) {
    case makeZRID("new"): cmdNew(); return true;
    case makeZRID("save_as"): cmdSaveAs(); return true;
    case makeZRID("delete"): cmdDelete(origin); return true;
    case makeZRID("duplicate"): cmdDuplicate(origin); return true;
    case makeZRID("find"): cmdFind(); return true;
    case makeZRID("save"): cmdSave(); return true;
    case makeZRID("open"): cmdOpen(); return true;
    case makeZRID("paste"): cmdPaste(origin); return true;
    case makeZRID("copy"): cmdCopy(); return true;
    case makeZRID("undo"): cmdUndo(origin); return true;
    case makeZRID("redo"): cmdRedo(origin); return true;
    case makeZRID("cut"): cmdCut(origin); return true;
    default: return false;
    }
}

} // namespace zr
