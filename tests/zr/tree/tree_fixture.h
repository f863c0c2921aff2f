#pragma once

#include "frame_fixture.h"
#include "tree_fixture_cells.h"
#include "tree_row_place.h"
#include "tree_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/widget/widget_event.h"
#include "zr/tree/zr_tree_view.h"

#include <string>
#include <vector>

namespace zr::test {

// A tree view of 300 x 200 in the frame fixture's root, rows 20 pixels
// high with no spacing, over a TreeSource.
class TreeViewFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        root->setRect(0, 0, 400, 300);
        view = new TreeView();
        view->setRowSpacing(0);
        view->setRect(0, 0, 300, 200);
        root->addChildRelative(view, WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        root->removeChild(view);
        delete view;
        view = nullptr;
        FrameFixture::TearDown();
    }

    // Keeps the Changed and Click events the view sends about itself.
    // What a test reads of an event the view sent.
    struct Heard {
        explicit Heard(const WidgetEvent& e)
            : value(e.value), count(e.count), x(e.targetX), y(e.targetY), index(e.getItemIndex()) {}
        const ItemIndex& getItemIndex() const { return index; }
        int32_t value;
        int32_t count;
        int32_t x, y;
        ItemIndex index;
    };
    class TreeView : public ZRTreeView {
    public:
        bool onEvent(const WidgetEvent& event) override {
            if (event.target == this && event.type == EventType::Changed) changes.emplace_back(event);
            // Activations carry their item; the framework's key-release clicks do not.
            if (event.target == this && event.type == EventType::Click && event.getItemIndex().isValid())
                clicks.emplace_back(event);
            if (event.target == this && event.type == EventType::ContextMenu) menus.emplace_back(event);
            return ZRTreeView::onEvent(event);
        }
        void onEditEnded(const ItemIndex& index, int column, bool committed) override {
            ended.push_back({index, column, committed});
        }
        struct Ended {
            ItemIndex index;
            int column;
            bool committed;
        };
        std::vector<Ended> ended;
        std::vector<Heard> changes;
        std::vector<Heard> clicks;
        std::vector<Heard> menus;
    };

    void bind() { view->setSource(&source, ItemIndex::kInvalidIndex, &cells); }
    // Top-level rows 0..n-1 with `children` children each.
    void fill(int n, int children = 0) {
        for (int i = 0; i < n; ++i) {
            TreeSource::Node* p = source.add(&source.root, i, "r" + std::to_string(i));
            for (int k = 0; k < children; ++k) source.add(p, i * 1000 + k, "c" + std::to_string(i) + "." + std::to_string(k));
        }
    }
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) runFrame();
    }
    void scrollTo(int64_t y) {
        view->setScrollPosition(y);
        frames(1);
    }

    // The ids of the built rows, top to bottom, and their top on screen.
    struct Placed {
        uint64_t id;
        int y;
        bool operator==(const Placed&) const = default;
    };
    std::vector<Placed> placed() const {
        std::vector<Placed> out;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows())
            out.push_back({r->getItemIndex().id, topInViewport(*view, *r)});
        return out;
    }
    // The visible pre-order, computed from the source alone.
    void naivePreOrder(const ItemIndex& parent, std::vector<uint64_t>& out) {
        for (ItemIndex i = source.getIndexFirstChild(parent); i.isValid(); i = source.getIndexNext(i)) {
            out.push_back(i.id);
            if (view->getIsTree() && view->isIndexExpanded(i)) naivePreOrder(i, out);
        }
    }
    uint64_t idOf(std::initializer_list<int> path) { return source.at(path).id; }
    ItemIndex indexAt(const std::vector<int>& path) {
        ItemIndex i = source.getRootIndex();
        for (int r : path) i = source.getIndexChild(r, i);
        return i;
    }

    TreeSource source;
    FixedCellBuilder cells;
    TreeView* view = nullptr;
};

} // namespace zr::test
