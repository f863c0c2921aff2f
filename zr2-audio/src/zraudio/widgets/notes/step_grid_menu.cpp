#include "zraudio/widgets/notes/zr_step_grid.h"

#include "zr/controls/menu/show_menu_params.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/widgets/widget_menu.h"

#include <string>

// The step grid's edit menu and its exchange with the system clipboard.

namespace zr {

namespace {

// When a row of the edit menu is greyed out.
enum class Needs { Selection, Cells, Clipboard };

struct EditRow {
    const char* text;
    const char* id;
    const char* shortcut;
    Needs needs;
};

// Null text: a separator.
constexpr EditRow kRows[] = {
    {"Cut", "cut", "Ctrl+X", Needs::Selection},
    {"Copy", "copy", "Ctrl+C", Needs::Selection},
    {"Paste", "paste", "Ctrl+V", Needs::Clipboard},
    {"Delete", "delete", "Del", Needs::Selection},
    {nullptr, nullptr, nullptr, Needs::Cells},
    {"Select All", "selectall", "Ctrl+A", Needs::Cells},
    {"Invert Selection", "invertsel", nullptr, Needs::Cells},
    {"Duplicate", "duplicate", nullptr, Needs::Selection},
    {nullptr, nullptr, nullptr, Needs::Cells},
    {"Reverse", "reverse", nullptr, Needs::Cells},
    {"Flatten", "flatten", nullptr, Needs::Selection},
    {"Shift Left", "shiftl", nullptr, Needs::Cells},
    {"Shift Right", "shiftr", nullptr, Needs::Cells},
    {"Transpose Up", "transup", nullptr, Needs::Cells},
    {"Transpose Down", "transdn", nullptr, Needs::Cells},
    {nullptr, nullptr, nullptr, Needs::Cells},
    {"Clear Pattern", "clear", nullptr, Needs::Cells},
};
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));

} // namespace

MenuItemSource* ZRStepGrid::editMenuSource() {
    // Built once and kept for the program's life; the items stay reachable.
    static MenuItemSource* source = nullptr;
    static MenuItem* items[kRowCount] = {};
    if (source == nullptr) {
        source = new MenuItemSource();
        for (int i = 0; i < kRowCount; ++i) {
            const EditRow& r = kRows[i];
            if (r.text == nullptr) items[i] = MenuItem::createSeparator();
            else if (r.shortcut != nullptr)
                items[i] = new MenuItem(qk::ImmutableString(r.text), makeZRID(r.id), qk::ImmutableString(r.shortcut), 0);
            else items[i] = new MenuItem(qk::ImmutableString(r.text), makeZRID(r.id), 0);
            source->addMenuItem(items[i]);
        }
    }
    if (model == nullptr) return source;
    const bool clipboard = takeSystemClipboard() && !model->clipboard.empty();
    const bool selection = model->numSelected() > 0, cells = !model->cells.empty();
    for (int i = 0; i < kRowCount; ++i) {
        if (kRows[i].text == nullptr) continue;
        const Needs n = kRows[i].needs;
        items[i]->setIsDisabled(n == Needs::Selection ? !selection : n == Needs::Cells ? !cells : !clipboard);
    }
    return source;
}

void ZRStepGrid::showEditMenu(qk::Vec2T<int> pos, int options) {
    showWidgetMenu(new ZRMenuWindow(this, makeZRID("stepmenu"), PopupWindowOptions(options)), editMenuSource(), pos, -1);
}

ZRMenuWindow* ZRStepGrid::showEditMenu(ZRWidget* anchor) {
    auto* menu = new ZRMenuWindow(anchor, makeZRID("stepmenu"), 1);
    ShowMenuParams params;
    params.source = editMenuSource();
    params.focusList = true;
    menu->show(params);
    return menu;
}

void ZRStepGrid::publishClipboard() {
    const std::string text = model->clipboardText();
    if (!text.empty()) ZRSystem::setClipboardText(text);
}

bool ZRStepGrid::takeSystemClipboard() {
    const qk::ImmutableString text = ZRSystem::getClipboardText();
    return text.size() == 0 || model->clipboardFromText(text.data(), text.size());
}

bool ZRStepGrid::handleMenuClick(ZRID id) {
    auto is = [id](const char* name) { return id == makeZRID(name); };
    if (is("cut") || is("copy")) {
        if (is("cut")) model->cut();
        else model->copy();
        publishClipboard();
    } else if (is("paste")) {
        if (takeSystemClipboard()) model->pasteAt(menuStep, menuRow);
    } else if (is("delete")) model->deleteSelected();
    else if (is("selectall")) model->selectAll();
    else if (is("invertsel")) model->invertSelection();
    else if (is("duplicate")) model->duplicateSelected();
    else if (is("reverse")) model->reverse();
    else if (is("flatten")) model->flattenSelection();
    else if (is("shiftl") || is("shiftr")) model->shiftSteps(is("shiftl") ? -1 : 1);
    else if (is("transup") || is("transdn")) model->transposeRows(is("transup") ? -1 : 1);
    else if (is("clear")) model->clearAll();
    else return false;
    invalidate();
    if (onEdited) onEdited();
    invalidate();
    return true;
}

} // namespace zr
