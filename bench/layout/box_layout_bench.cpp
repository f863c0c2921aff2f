// Nested box layouts: a vertical box of rows, each row a horizontal box of
// ten leaf widgets that share its width. One pass resizes the outer box and
// lays out every box again, measuring the rows and their leaves.

#include "layout_bench_util.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/zr_system.h"

#include <vector>

namespace {

constexpr int kPerRow = 10;

struct NestedBoxes {
    zr::ZRBoxLayout outer{zr::LayoutAxis::Y};
    std::vector<zr::ZRBoxLayout*> rows;

    explicit NestedBoxes(int leaves) {
        outer.setSpacing(2);
        for (int r = 0; r < leaves / kPerRow; ++r) {
            auto* row = new zr::ZRBoxLayout(zr::LayoutAxis::X);
            row->setSpacing(4);
            for (int i = 0; i < kPerRow; ++i) {
                auto* leaf = new zr::ZRWidget();
                leaf->setGravity(zr::Gravity(i % 2 == 0 ? 15 : 0));
                row->addChildRelative(leaf, zr::WidgetZRel::After, row->getLastChild());
            }
            outer.addChildRelative(row, zr::WidgetZRel::After, outer.getLastChild());
            rows.push_back(row);
        }
    }
    void layout(int width) {
        outer.setRect(0, 0, width, 600);
        outer.validateLayout();
        for (zr::ZRBoxLayout* row : rows)
            row->validateLayout();
    }
};

} // namespace

double boxPass(int count) {
    static zr::Context* context = [] {
        zr::Context* made = zr::ZRSystem::createContext(nullptr);
        zr::ZRSystem::setCurrentContext(made);
        return made;
    }();
    (void)context;
    NestedBoxes boxes(count);
    int width = 1000;
    return layout_bench::bestNsPerItem(count, [&] { boxes.layout(++width); });
}
