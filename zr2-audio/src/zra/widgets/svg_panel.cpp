/*
 * Shows an SVG file with widgets placed over it and keeps the picture, the slot widgets and the
 * hidden pages in step. load fills the slot list and sizes the widget list to match, so one index
 * means the same slot in both, and widgets can be set only after it. Page changes go through
 * applyPages, which rebuilds the picture's hidden classes and the widgets' visibility together.
 */
#include "zra/widgets/svg_panel.h"

#include "qk/memory/temp_buffer.h"
#include "zr/controls/zr_svg_widget.h"

#include <algorithm>

namespace zra {

bool hasWord(std::string_view words, std::string_view word) {
    // An empty word is refused first, because trailing spaces end the scan with an empty token
    // that would equal it. The list "ab cd" holds "cd" but not "c".
    if (word.empty()) return false;
    size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && words[i] == ' ') ++i;
        const size_t start = i;
        while (i < words.size() && words[i] != ' ') ++i;
        if (words.substr(start, i - start) == word) return true;
    }
    return false;
}

SvgPanel::SvgPanel() {
    setGravity(zr::Gravity::All);
    setScale(1.0);
}

bool SvgPanel::load(const qk::ImmutableString& path, const SvgPanelStyle& style) {
    qk::TempBuffer file;
    if (!file.appendFile(path.view())) return false;
    double width = 0, height = 0;
    std::vector<SvgSlot> found;
    // The slots are parsed into a local list, so a failed load leaves the panel's current slots
    // and picture as they were.
    if (!parseSvgSlots(file.view(), found, width, height)) return false;
    slotList = std::move(found);
    setDesignSize(width, height);
    if (pictureWidget == nullptr) pictureWidget = new zr::ZRSVGWidget();
    pictureWidget->setImageFilePath(path);
    baseHiddenClasses = qk::ImmutableString(style.hiddenClasses);
    cacheBitmap = style.cacheBitmap;
    // The list must have its new size before applyPages walks it; all slots start empty.
    slotWidgets.assign(slotList.size(), zr::WidgetSafePtrT<zr::ZRWidget>());
    applyPages();
    pictureWidget->setIgnoreInput(true);
    placeChild(pictureWidget, {0, 0, width, height});
    return true;
}

void SvgPanel::applyPages() {
    std::string classes(baseHiddenClasses.view());
    for (const qk::ImmutableString& page : hidden) {
        if (!classes.empty()) classes += ' ';
        classes += "page-";
        classes += page.view();
    }
    hiddenClasses = qk::ImmutableString(classes);
    if (pictureWidget != nullptr) {
        zr::ZRSVGWidget::Params params;
        params.replaceFillWithStroke = false;
        params.widthMultiply = 1.0f;
        // The parameters take a bare pointer to the characters, so the string is kept in a member
        // rather than a local.
        params.hiddenClasses = hiddenClasses.empty() ? nullptr : hiddenClasses.data();
        params.cacheAsBitmap = cacheBitmap;
        pictureWidget->setParams(params);
    }
    for (size_t i = 0; i < slotList.size() && i < slotWidgets.size(); ++i) {
        zr::ZRWidget* widget = slotWidgets[i].get();
        const std::string_view pages = slotList[i].page.view();
        if (widget == nullptr || pages.empty()) continue;
        // One hidden page is enough: a slot with pages "a b" becomes invisible when only b is
        // hidden.
        const bool hide = std::any_of(hidden.begin(), hidden.end(),
                                      [&](const qk::ImmutableString& p) { return hasWord(pages, p.view()); });
        widget->setVisibility(hide ? zr::Visibility::Invisible : zr::Visibility::Visible);
    }
}

void SvgPanel::setPageVisible(std::string_view name, bool visible) {
    const auto at = std::find_if(hidden.begin(), hidden.end(),
                                 [&](const qk::ImmutableString& p) { return p.view() == name; });
    if (visible) {
        // The early returns keep each name in the list at most once, so a single erase shows the
        // page again.
        if (at == hidden.end()) return;
        hidden.erase(at);
    } else {
        if (at != hidden.end()) return;
        hidden.emplace_back(name);
    }
    applyPages();
}

bool SvgPanel::isPageVisible(std::string_view name) const {
    return std::none_of(hidden.begin(), hidden.end(), [&](const qk::ImmutableString& p) { return p.view() == name; });
}

void SvgPanel::setSlotWidget(size_t index, zr::ZRWidget* widget) {
    if (index >= slotWidgets.size()) return;
    // Hidden pages reach a newly set widget at the next applyPages.
    slotWidgets[index] = widget;
}

zr::ZRWidget* SvgPanel::slotWidget(std::string_view id) const {
    for (size_t i = 0; i < slotList.size(); ++i)
        if (slotList[i].id.view() == id) return i < slotWidgets.size() ? slotWidgets[i] : nullptr;
    return nullptr;
}

void SvgPanel::placeChild(zr::ZRWidget* widget, const qk::RectT<double>& rect) {
    if (widget == nullptr) return;
    // When load runs again the picture already has a parent, so only its rectangle is set.
    if (widget->getParent() == nullptr) addChildRelative(widget, zr::WidgetZRel::Before, nullptr);
    setChildBaseRect(widget, rect);
}

} // namespace zra
