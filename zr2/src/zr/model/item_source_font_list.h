#pragma once

#include "qk/container/signal.h"
#include "zr/graphics/font/platform_font_list.h"
#include "zr/model/item_source_span.h"

#include <vector>

namespace zr {

// The font families the system knows, one row per name, with a second
// column for the monospace class. Rebuilt (announced as a reset) whenever
// the process's platform font list reports a change.
//
// UI thread only: the platform list signals on the UI thread.
class ItemSourceFontList : public ItemSourceSpanT<PlatformFontListData::FamilyDescriptor> {
    ZR_TYPED_OBJECT(ItemSourceFontList, ItemSourceSpanT<PlatformFontListData::FamilyDescriptor>)

public:
    // Which families: the platform's, those registered with the font
    // manager, or both.
    enum FontType : int { Platform = 0, Registered = 1, Both = 2 };

    ItemSourceFontList();
    ~ItemSourceFontList() override;

    void setFontType(FontType type);
    FontType getFontType() const { return fontType; }
    // Families below this class are left out.
    void setMonospaceFilter(MonospaceClass lowest);
    MonospaceClass getMonospaceFilter() const { return monospaceFilter; }
    void rebuild();

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return int(columns().size()); }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;

private:
    static const std::vector<ColumnParameters>& columns();

    qk::Slot<> fontListChangedSlot;
    std::vector<PlatformFontListData::FamilyDescriptor> families;
    FontType fontType = Platform;
    MonospaceClass monospaceFilter = MonospaceClass::Proportional;
};

} // namespace zr
