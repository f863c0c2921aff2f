#pragma once

#include "styled_frame_fixture.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/item_source_span.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zr::test {

// One item of the test source: a tag that names it, its row height and its
// flags.
struct VRow {
    uint32_t tag = 0;
    int height = 20;
    uint32_t flags = 0;
};

// The cell a row shows: its item's tag and a fixed height.
class TagCell : public ZRWidget {
    ZR_TYPED_OBJECT(TagCell, ZRWidget)

public:
    PreferredSize onCalculatePreferredContentSize(SizeConstraints) override {
        return {10, 40, 10000, height, height, height, 0};
    }
    uint32_t tag = 0;
    int height = 20;
};

// A flat source over a vector, announcing its changes as a real source
// does. Cells are TagCells; a tag in `noCellTags` gives no cell at all.
class VectorSource : public ItemSourceSpanT<VRow> {
public:
    explicit VectorSource(size_t count = 0) {
        rows.reserve(count);
        for (size_t i = 0; i < count; ++i)
            rows.push_back({uint32_t(i), 20, 0});
        span = rows;
    }
    ~VectorSource() override { invokeBeforeSourceDelete(); }

    ZRValue getValue(const ItemIndex&, int) override { return {}; }
    uint32_t getFlags(const ItemIndex& index) override {
        const VRow* r = itemOf(index);
        return r != nullptr ? r->flags : 0;
    }
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer*,
                               int& span) override {
        const VRow* r = itemOf(index);
        if (r == nullptr || column > 0 ||
            std::find(noCellTags.begin(), noCellTags.end(), r->tag) != noCellTags.end())
            return nullptr;
        span = 1;
        auto* cell = typedCast<TagCell>(reuse);
        if (cell == nullptr) cell = new TagCell();
        if (cell->tag != r->tag || cell->height != r->height) cell->invalidateLayout(3);
        cell->tag = r->tag;
        cell->height = r->height;
        return cell;
    }

    void insert(int at, std::vector<VRow> items) {
        invokeBeforeItemsInsert(getRootIndex(), RowInsertion{{at, int(items.size())}});
        rows.insert(rows.begin() + at, items.begin(), items.end());
        span = rows;
        invokeAfterItemsInserted();
    }
    void remove(int first, int last) {
        invokeBeforeItemsRemove(getRootIndex(), RowRemoval{{first, last}});
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        span = rows;
        invokeAfterItemsRemoved();
    }
    void change(int row, VRow value) {
        rows[size_t(row)] = value;
        invokeAfterItemDataChanged(getRootIndex(), RowDataChange{{row, row}});
    }
    void resetAll(std::vector<VRow> items) {
        invokeBeforeSourceReset();
        rows = std::move(items);
        span = rows;
        invokeAfterSourceReset();
    }
    ItemIndex at(int row) { return getIndexChild(row, getRootIndex()); }

    std::vector<VRow> rows;
    std::vector<uint32_t> noCellTags;
};

// A list that records the events it sends about itself.
class RecordingList : public ZRListViewVirtual {
public:
    bool onEvent(const WidgetEvent& event) override {
        if (event.target == this && (event.type == EventType::Changed || event.type == EventType::Click ||
                                     event.type == EventType::Custom))
            events.push_back(event);
        if (onEventHook && event.target == this && onEventHook(event)) return true;
        return ZRListViewVirtual::onEvent(event);
    }
    int count(EventType type) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [type](const WidgetEvent& e) { return e.type == type; }));
    }
    const WidgetEvent* last(EventType type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
    std::vector<WidgetEvent> events;
    std::function<bool(const WidgetEvent&)> onEventHook;
};

// A virtual list of 300 by 200 over a VectorSource in a 400 by 300 root
// that styles, lays out and paints; rows are 20 high without spacing, so
// ten rows fill the view.
class VirtualListFixture : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        root->setRect(0, 0, 400, 300);
        list = new RecordingList();
        list->setRect(0, 0, 300, 200);
        list->setRowSpacing(0);
        root->addChildRelative(list, WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        if (list != nullptr) list->setSource(nullptr, ItemIndex::kInvalidIndex);
        StyledFrameFixture::TearDown();
    }
    void show(size_t count) {
        source = std::make_unique<VectorSource>(count);
        list->setSource(source.get(), ItemIndex::kInvalidIndex);
        settle();
    }
    ZRListViewVirtualContainer& rows() { return list->getContainer(); }
    // Moves the view and lets a frame place the rows.
    void scrollTo(int64_t y) {
        list->scrollTo({0, y}, true);
        runFrame();
    }
    // Frames until smooth scrolling has come to rest (bounded).
    void settleScroll() {
        int64_t last = -1;
        for (int i = 0; i < 200 && scrollY() != last; ++i) {
            last = scrollY();
            for (int k = 0; k < 3; ++k)
                runFrame();
        }
    }
    int64_t scrollY() const { return list->getScrollInfo().y.position; }
    static uint32_t tagOf(const ZRWidget* row) {
        const auto* cell = typedCast<TagCell>(row->getFirstChild());
        return cell != nullptr ? cell->tag : ~0u;
    }
    // Screen top of a row widget inside the list's viewport.
    int screenY(const ZRWidget* row) { return row->getRect().y + rows().getChildTranslation().y; }
    // The rows that intersect the viewport, top to bottom: tag and screen y.
    std::vector<std::pair<uint32_t, int>> rowsInView() {
        std::vector<std::pair<uint32_t, int>> out;
        const int v = rows().getRect().h;
        for (ZRWidget* r = rows().getFirstChild(); r != nullptr; r = r->getNextSibling()) {
            const int y = screenY(r);
            if (y + r->getRect().h > 0 && y < v) out.emplace_back(tagOf(r), y);
        }
        return out;
    }
    // The row widgets stand for consecutive items, stacked without gaps,
    // each showing the item the source has at its row.
    void expectRowsMatchSource() {
        int expected = rows().getFirstRowIdx();
        int y = 0;
        bool first = true;
        for (ZRWidget* w = rows().getFirstChild(); w != nullptr; w = w->getNextSibling(), ++expected) {
            auto* row = static_cast<ZRVirtualListRow*>(w);
            ASSERT_EQ(row->itemIndex.row, expected);
            ASSERT_LT(size_t(expected), source->rows.size());
            const VRow& item = source->rows[size_t(expected)];
            if ((item.flags & ItemFlags::Hidden) == 0) {
                EXPECT_EQ(tagOf(row), item.tag) << "row " << expected;
            }
            if (!first) {
                EXPECT_EQ(row->getRect().y, y) << "row " << expected;
            }
            first = false;
            y = row->getRect().y + row->getRect().h;
        }
        if (rows().getFirstChild() != nullptr) {
            EXPECT_EQ(expected - 1, rows().getLastRowIdx());
        }
    }

    RecordingList* list = nullptr;
    std::unique_ptr<VectorSource> source;
};

} // namespace zr::test
