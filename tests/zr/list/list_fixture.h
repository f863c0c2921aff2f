#pragma once

#include "styled_frame_fixture.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_row.h"
#include "zr/widget/widget_context_state.h"

#include <initializer_list>
#include <vector>

namespace zr::test {

// A cell with a fixed measured size.
class SizedCell : public ZRWidget {
public:
    SizedCell(int min, int pref, int max, int height) : size{min, pref, max, height, height, height, 0} {}
    PreferredSize onCalculatePreferredContentSize(SizeConstraints) override { return size; }
    PreferredSize size;
};

// A list box of 300 by 200 in a 400 by 300 root that frames style, lay out
// and paint, with helpers that build rows of sized cells.
class ListFixture : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        root->setRect(0, 0, 400, 300);
        list = new ZRListBox();
        list->setRect(0, 0, 300, 200);
        root->addChildRelative(list, WidgetZRel::Before, nullptr);
    }

    // A row whose cells have the given preferred widths (min 10, no max).
    ZRListRow* addRow(std::initializer_list<int> widths, int height = 20) {
        auto* row = new ZRListRow();
        for (int w : widths) row->addChildRelative(new SizedCell(10, w, 10000, height), WidgetZRel::Before, nullptr);
        list->getListLayout().addChildRelative(row, WidgetZRel::Before, nullptr);
        return row;
    }
    static std::vector<qk::RectT<int>> cellRects(const ZRWidget* row) {
        std::vector<qk::RectT<int>> out;
        for (ZRWidget* c = row->getFirstChild(); c != nullptr; c = c->getNextSibling()) out.push_back(c->getRect());
        return out;
    }
    static std::vector<Visibility> cellVisibility(const ZRWidget* row) {
        std::vector<Visibility> out;
        for (ZRWidget* c = row->getFirstChild(); c != nullptr; c = c->getNextSibling())
            out.push_back(c->getVisibility());
        return out;
    }
    std::vector<std::pair<int, int>> columnGeometry() const {
        std::vector<std::pair<int, int>> out;
        for (const ListColumn& c : list->getColumns().columns) out.emplace_back(c.x, c.width);
        return out;
    }

    ZRListBox* list = nullptr;
};

} // namespace zr::test
