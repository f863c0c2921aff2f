#include "zr/controls/menu/text_context_menu_window.h"

#include "zr/resource/language/language.h"

namespace zr {

TextContextMenuWindow::TextContextMenuWindow(ZRWidget* owner, std::span<const TextContextMenuEntry> entries)
    : ZRMenuWindow(owner, makeZRID("popupmenu"), 0) {
    for (const TextContextMenuEntry& entry : entries) {
        if (entry.id == 0) {
            items.addMenuItem(MenuItem::createSeparator(), true);
            continue;
        }
        const qk::ImmutableString label =
            Language::instance().getString(entry.id, qk::ImmutableString(entry.fallbackLabel));
        items.addMenuItem(new MenuItem(label, entry.id, entry.flags), true);
    }
}

TextContextMenuWindow::~TextContextMenuWindow() { getList().setSource(nullptr, ItemIndex::kInvalidIndex); }

bool TextContextMenuWindow::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Click || event.target != &getList() || !event.itemIndex.isValid())
        return ZRMenuWindow::onEvent(event);
    WidgetEvent click = event;
    click.value = int32_t(event.itemIndex.source->getID(event.itemIndex));
    return ZRMenuWindow::onEvent(click);
}

bool TextContextMenuWindow::open(ZRWidget* owner, qk::Vec2T<int> position,
                                 std::span<const TextContextMenuEntry> entries) {
    auto* menu = new TextContextMenuWindow(owner, entries);
    ShowMenuParams params;
    params.alignment = PopupAlignment(position, Align::Bottom);
    params.source = &menu->items;
    return menu->show(params);
}

void installTextContextMenus() { setTextContextMenuHook(&TextContextMenuWindow::open); }

} // namespace zr
