#include "zr/devtools/debug_info/pages/page_font_list.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/graphics/font/face.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle Fonts\n"
                                 "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tcss-class container-layout\n"
                                 "\tcross-axis-size available\n"
                                 "\tZRListView\n"
                                 "\t\tid list\n"
                                 "\t\tshow-header 1\n"
                                 "\t\tlp\n"
                                 "\t\t\tpref-width 519\n"
                                 "\t\t\tpref-height 278\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tcss-class toolbar\n"
                                 "\t\tZRButton\n"
                                 "\t\t\ttext Refresh\n"
                                 "\t\t\tid refresh\n";

constexpr std::string_view kWeights[] = {"",          "thin",      "extra-light", "light",
                                         "semi-light", "normal",   "medium",      "semi-bold",
                                         "bold",      "extra-bold", "black",      "extra-black"};
constexpr std::string_view kSlants[] = {"", "normal", "oblique", "italic"};
constexpr const char* kHeaders[] = {"Name", "Size", "Bold", "Italic", "RefCount", "Fragments"};
static_assert(std::size(kHeaders) == size_t(PageFontList::Source::kColumns));

// Glyphs of the font whose bitmaps are in the atlas.
int bakedGlyphs(const Font& font) {
    int count = 0;
    for (const FontGlyph& glyph : font.glyphs)
        if (glyph.atlasRect != 0xFFFF) ++count;
    return count;
}

} // namespace

std::string_view PageFontList::weightKeyword(int weightClass) {
    return weightClass >= 0 && weightClass < int(std::size(kWeights)) ? kWeights[weightClass] : std::string_view();
}

std::string_view PageFontList::slantKeyword(int slant) {
    return slant >= 0 && slant < int(std::size(kSlants)) ? kSlants[slant] : std::string_view();
}

PageFontList::PageFontList() {
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    for (int column = 0; column < Source::kColumns; ++column) {
        ColumnParameters params;
        params.name = qk::ImmutableString(kHeaders[column]);
        params.setExpand(column == 0);
        fonts.setColumnParams(column, params);
    }
    listView = findWidget<ZRListView>(makeZRID("list"));
    if (listView != nullptr) listView->setSource(&fonts);
    updateFontsSource();
}

PageFontList::~PageFontList() {
    // The list view outlives the source member; let it go first.
    if (listView != nullptr) listView->setSource(nullptr);
}

void PageFontList::updateFontsSource() {
    fonts.deleteAllItems();
    for (const auto& [hash, face] : FontManager::instance().getFaces()) {
        for (const Face::FontEntry& entry : face->fonts) {
            if (entry.font == nullptr) continue;
            const Font& font = *entry.font;
            const FontSpec& spec = font.spec;
            fonts.addRow(Row{spec.getFontFamilyName(), spec.getSize(),
                             qk::ImmutableString(weightKeyword(int(spec.weight()))),
                             qk::ImmutableString(slantKeyword(int(spec.style()))), int(font.useCount),
                             bakedGlyphs(font)});
        }
    }
}

bool PageFontList::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.targetId() == makeZRID("refresh")) {
        updateFontsSource();
        return true;
    }
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
