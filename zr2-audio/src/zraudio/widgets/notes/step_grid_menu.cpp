#include "zraudio/widgets/notes/zr_step_grid.h"

#include "zr/controls/menu/show_menu_params.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/widget_menu.h"

// The step grid's edit menu.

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

MenuItem* makeRow(const EditRow& r) {
    if (r.text == nullptr) return MenuItem::createSeparator();
    const qk::ImmutableString text(r.text);
    if (r.shortcut == nullptr) return new MenuItem(text, makeZRID(r.id), 0);
    return new MenuItem(text, makeZRID(r.id), qk::ImmutableString(r.shortcut), 0);
}

// The rows every grid's menu shows, built once and kept for the program's
// life.
struct EditMenu {
    MenuItemSource source;
    // Grows with each showing: a clipboard answer for an older one is stale.
    uint64_t showings = 0;

    EditMenu() {
        for (const EditRow& r : kRows)
            source.addMenuItem(makeRow(r));
    }
    // Through the source, so that a menu showing the rows redraws them.
    void enable(int row, bool on) {
        source.setItemFlag(source.getIndexChild(row, source.getRootIndex()), ItemFlagBits::Disabled, !on);
    }
};

EditMenu& editMenu() {
    static EditMenu* const menu = new EditMenu();
    return *menu;
}

} // namespace

MenuItemSource* ZRStepGrid::editMenuSource() {
    EditMenu& menu = editMenu();
    if (model == nullptr) return &menu.source;
    const bool selection = model->numSelected() > 0, cells = !model->cells.empty();
    // Paste starts from the grid's own clipboard and follows the system's
    // once that answers, as GTK's menus do.
    const bool ownClipboard = !model->clipboard.empty();
    int pasteRow = 0;
    for (int i = 0; i < kRowCount; ++i) {
        if (kRows[i].text == nullptr) continue;
        const Needs n = kRows[i].needs;
        if (n == Needs::Clipboard) pasteRow = i;
        menu.enable(i, n == Needs::Selection ? selection : n == Needs::Cells ? cells : ownClipboard);
    }
    const uint64_t showing = ++menu.showings;
    readSystemClipboard([&menu, showing, pasteRow](bool pasteable) {
        if (showing == menu.showings) menu.enable(pasteRow, pasteable);
    });
    return &menu.source;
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

bool ZRStepGrid::handleMenuClick(ZRID id) {
    auto is = [id](const char* name) { return id == makeZRID(name); };
    if (is("cut") || is("copy")) {
        if (is("cut")) model->cut();
        else model->copy();
        publishClipboard();
    } else if (is("paste")) {
        // The edit is told of when the paste lands.
        pasteSystemClipboardAt(menuStep, menuRow);
        return true;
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
