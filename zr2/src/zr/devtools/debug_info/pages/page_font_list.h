#pragma once

#include "qk/string/immutable_string.h"
#include "zr/containers/zr_base_window.h"
#include "zr/model/item_source_array_list_tuple.h"

#include <string_view>
#include <tuple>

namespace zr {

class ZRListView;

// The "Fonts" tab: one row for every sized font the font manager holds,
// with family, size, weight, slant, use count and glyphs in the atlas.
class PageFontList : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageFontList, ZRWindowPanel)

public:
    using Row = std::tuple<qk::ImmutableString, float, qk::ImmutableString, qk::ImmutableString, int, int>;
    using Source = ItemSourceArrayListTupleT<Row>;

    PageFontList();
    ~PageFontList() override;

    // Keywords of a weight class and a slant; empty when undefined.
    static std::string_view weightKeyword(int weightClass);
    static std::string_view slantKeyword(int slant);

    void updateFontsSource();
    Source& getSource() { return fonts; }
    ZRListView* getListView() const { return listView; }
    bool onEvent(const WidgetEvent& event) override;

private:
    Source fonts;
    ZRListView* listView = nullptr;
};

} // namespace zr
