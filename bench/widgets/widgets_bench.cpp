// The widget tree at 1k, 10k and 100k widgets: building it, measuring it,
// walking it in document order, hit testing points on it and deleting it;
// then a flat list of children each inserted at the front.
// Prints the time per widget of each step at each size, so that the slope
// shows: a step that stays flat per widget is linear in the tree's size.

#include "common/ratio.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_node_links.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <cstdio>
#include <vector>

namespace {

using zr::ZRWidget;

constexpr int kFanout = 10;
constexpr int kRuns = 5;

// A leaf with a fixed content size, like a label.
class Leaf : public ZRWidget {
public:
    zr::PreferredSize onCalculatePreferredContentSize(zr::SizeConstraints) override {
        return {20, 40, 400, 10, 16, 16, 0};
    }
};

// Children in rows of kFanout, each laid out in a 50 x 20 cell, breadth first
// until `count` widgets exist; returns the root.
ZRWidget* buildTree(int count) {
    auto* root = new ZRWidget();
    root->setRect(0, 0, 50 * kFanout, 20 * kFanout);
    std::vector<ZRWidget*> level{root};
    int made = 1;
    while (made < count) {
        std::vector<ZRWidget*> next;
        for (ZRWidget* parent : level) {
            for (int i = 0; i < kFanout && made < count; ++i, ++made) {
                ZRWidget* child =
                    made * kFanout >= count ? static_cast<ZRWidget*>(new Leaf()) : new ZRWidget();
                child->setRect(i * (parent->getRect().w / kFanout), 0, parent->getRect().w / kFanout + 1,
                               parent->getRect().h / 2 + 1);
                parent->addChildRelative(child, zr::WidgetZRel::Before, nullptr);
                next.push_back(child);
            }
            if (made >= count) break;
        }
        level.swap(next);
    }
    return root;
}

int walk(const ZRWidget* root) {
    int seen = 0;
    for (const ZRWidget* w = root; w; w = w->findNextDeep(root, zr::find_deep::kSkipHidden))
        ++seen;
    return seen;
}

void report(const char* step, int size, double seconds, int units, const char* unit) {
    std::printf("%-10s %7d widgets  %9.1f ns per %s\n", step, size, seconds * 1e9 / units, unit);
}

void runSize(int size) {
    double build = 1e30, destroy = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        ZRWidget* root = nullptr;
        build = std::min(build, bench::bestOf(1, [&] { root = buildTree(size); }));
        destroy = std::min(destroy, bench::bestOf(1, [&] { delete root; }));
    }
    ZRWidget* root = buildTree(size);
    const double measure = bench::bestOf(kRuns, [&] {
        for (ZRWidget* w = root; w; w = w->findNextDeep(root, 0))
            w->invalidateLayout(2, false);
        root->getPreferredSize({});
    });
    int seen = 0;
    const double traverse = bench::bestOf(kRuns, [&] { seen = walk(root); });
    constexpr int kQueries = 10000;
    int hits = 0;
    const double hitTest = bench::bestOf(kRuns, [&] {
        hits = 0;
        for (int q = 0; q < kQueries; ++q) {
            const qk::Vec2T<int> p{(q * 37) % root->getRect().w, (q * 11) % root->getRect().h};
            hits += root->getWidgetAt(p, true, nullptr) != nullptr;
        }
    });
    delete root;
    report("build", size, build, size, "widget");
    report("measure", size, measure, size, "widget");
    report("traverse", size, traverse, seen, "widget");
    report("hit test", size, hitTest, kQueries, "query");
    report("delete", size, destroy, size, "widget");
    if (hits == 0) std::printf("no point hit anything\n");
}

// `count` children added one by one in front of the others under one parent,
// then one position read (which renumbers the siblings once).
void runFrontInsert(int count) {
    int lastIndex = 0;
    const double seconds = bench::bestOf(kRuns, [&] {
        auto* parent = new ZRWidget();
        for (int i = 0; i < count; ++i)
            parent->addChildRelative(new ZRWidget(), zr::WidgetZRel::After, nullptr);
        lastIndex = zr::css::childIndexOf(parent->getLastChild()->getCSSNode());
        delete parent;
    });
    report("front ins", count, seconds, count, "widget");
    if (lastIndex != count - 1) std::printf("front insert numbered the last child %d\n", lastIndex);
}

} // namespace

int main() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    zr::ZRSystem::setCurrentContext(context);
    std::printf("one widget: %zu bytes\n", sizeof(ZRWidget));
    for (int size : {1000, 10000, 100000})
        runSize(size);
    for (int count : {1000, 10000})
        runFrontInsert(count);
    zr::WidgetContextState::forget(context);
    zr::ZRSystem::destroyContext(context);
    return 0;
}
