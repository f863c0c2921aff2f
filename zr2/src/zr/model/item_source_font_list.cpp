/*
 * Lists font families as rows with a name column and a monospace column, gathered from the
 * platform's font list, the registered fonts or both. One rebuild refilters, sorts and dedupes the
 * whole list inside a source reset; it runs at construction, when the type or filter changes, and
 * when the platform list signals a change. Cell and widget queries then read the descriptors
 * copied by the last rebuild.
 */
#include "zr/model/item_source_font_list.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

ItemSourceFontList::ItemSourceFontList() {
    PlatformFontList& list = ZRSystem::getPlatformFontList();
    fontListChangedSlot.setCallback(this, &ItemSourceFontList::rebuild);
    fontListChangedSlot.connect(list.onListChanged);
    // Must precede the rebuild, which copies each family's monospace class into the rows and
    // filters by it.
    list.ensureQuasiMonoScanned();
    rebuild();
}

ItemSourceFontList::~ItemSourceFontList() {
    // Disconnected first, so a font list change can no longer start a rebuild while the source is
    // being torn down.
    fontListChangedSlot.disconnect();
    invokeBeforeSourceDelete();
}

// Built on the first call and shared by all instances.
const std::vector<ColumnParameters>& ItemSourceFontList::columns() {
    static const std::vector<ColumnParameters> table = [] {
        std::vector<ColumnParameters> c(2);
        c[0].name = qk::ImmutableString("Family");
        c[0].setExpand(true);
        c[1].name = qk::ImmutableString("Mono");
        return c;
    }();
    return table;
}

void ItemSourceFontList::setFontType(FontType type) {
    // Setting the current type again returns early and spares viewers a reset.
    if (type == fontType) return;
    fontType = type;
    rebuild();
}

void ItemSourceFontList::setMonospaceFilter(MonospaceClass lowest) {
    if (lowest == monospaceFilter) return;
    monospaceFilter = lowest;
    rebuild();
}

void ItemSourceFontList::rebuild() {
    invokeBeforeSourceReset();
    families.clear();
    // Compares the enum's numeric values, so the filter's own class passes and the order of
    // MonospaceClass matters.
    const auto admitted = [this](MonospaceClass c) { return uint8_t(c) >= uint8_t(monospaceFilter); };
    if (fontType == Platform || fontType == Both) {
        for (const PlatformFontListData::FamilyDescriptor& f : ZRSystem::getPlatformFontList().data.families)
            if (admitted(f.monospace)) families.push_back(f);
    }
    if (fontType == Registered || fontType == Both) {
        for (const FontFamily& f : FontManager::instance().getFontFamiliesVec())
            if (admitted(f.monospace)) families.push_back({f.name, f.monospace});
    }
    std::sort(families.begin(), families.end(),
              [](const auto& a, const auto& b) { return fontNameLess(a.name, b.name); });
    // std::unique drops only adjacent repeats, so the sort has to come first.
    families.erase(std::unique(families.begin(), families.end(),
                               [](const auto& a, const auto& b) { return a.name.view() == b.name.view(); }),
                   families.end());
    // Taken after the last change to the vector, since push_back can move its storage and erase
    // shortens it.
    span = std::span<const PlatformFontListData::FamilyDescriptor>(families.data(), families.size());
    invokeAfterSourceReset();
}

ZRValue ItemSourceFontList::getValue(const ItemIndex& index, int column) {
    const PlatformFontListData::FamilyDescriptor* family = itemOf(index);
    if (family == nullptr || column < 0 || column > 1) return {};
    if (column == 0) return ZRValue(qk::ImmutableString(family->name));
    switch (family->monospace) {
    case MonospaceClass::Monospace: return ZRValue(qk::ImmutableString("mono"));
    case MonospaceClass::QuasiMonospace: return ZRValue(qk::ImmutableString("quasi"));
    default: return ZRValue(qk::ImmutableString(""));
    }
}

void ItemSourceFontList::getColumnParams(int column, ColumnParameters& params) {
    // An out-of-range column leaves params as the caller passed it.
    if (column >= 0 && size_t(column) < columns().size()) params = columns()[size_t(column)];
}

ZRWidget* ItemSourceFontList::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                               ItemSourceViewer* viewer, int& columnSpan) {
    ZRWidget* widget = ItemSource::createItemWidget(index, column, reuse, viewer, columnSpan);
    const PlatformFontListData::FamilyDescriptor* family = itemOf(index);
    if (widget == nullptr || family == nullptr || column != 0) return widget;
    if (family->monospace == MonospaceClass::Proportional) return widget;
    // Monospaced families stand out in bold, nearly monospaced ones a little.
    FontSpec spec = widget->getInlineFontSpec();
    spec.setWeight(family->monospace == MonospaceClass::Monospace ? FontWeight::Bold : FontWeight::Medium);
    widget->setFontSpec(spec);
    return widget;
}

} // namespace zr
