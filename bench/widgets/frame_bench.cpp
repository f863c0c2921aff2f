// Whole UI frames over a styled tree of about 5,000 widgets: a frame where
// nothing changed, a frame after the pointer moved from one cell to another,
// and a frame after a class on the root switches the theme of every cell.
// Prints the time per frame and how many styles and draw lists each kind of
// frame rebuilt; a steady frame must rebuild neither.

#include "common/ratio.h"
#include "vg/vg_context.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using zr::ZRWidget;

constexpr int kPanels = 50, kRows = 10, kCells = 9;
constexpr int kFrames = 200;

const char* const kSheet = ".panel { padding-left: 2px; background-color: #202020 }"
                           ".row { padding-top: 1px }"
                           ".row:hover { background-color: #303030 }"
                           ".cell { background-color: #404040 }"
                           ".cell:hover { background-color: #505050 }"
                           ".dark .cell { background-color: #101010 }"
                           ".dark .panel { background-color: #000000 }";

// A cell paints one quad of its own.
class Cell : public ZRWidget {
public:
    void onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) override {
        list->fillQuad(1, 1, float(getRect().w - 2), float(getRect().h - 2), qk::Color(0xFF808080u));
    }
};

ZRWidget* add(ZRWidget* parent, ZRWidget* child, qk::RectT<int> r, const char* cls) {
    child->setRect(r);
    child->setCSSClassString(qk::ImmutableString(cls));
    parent->addChildRelative(child, zr::WidgetZRel::Before, nullptr);
    return child;
}

// Panels in a 10 x 5 grid, each with rows of cells; every widget lies in the
// 1200 x 800 viewport, so none is culled.
std::vector<ZRWidget*> buildTree(ZRWidget* root) {
    std::vector<ZRWidget*> cells;
    for (int p = 0; p < kPanels; ++p) {
        ZRWidget* panel = add(root, new ZRWidget(), {(p % 10) * 120, (p / 10) * 160, 120, 160}, "panel");
        for (int r = 0; r < kRows; ++r) {
            ZRWidget* row = add(panel, new ZRWidget(), {0, r * 16, 120, 16}, "row");
            row->setCacheDrawList(true);
            for (int c = 0; c < kCells; ++c)
                cells.push_back(add(row, new Cell(), {c * 13, 0, 13, 16}, "cell"));
        }
    }
    return cells;
}

struct Counts {
    uint64_t styles = 0, lists = 0;
};

Counts snapshot() {
    return {ZRWidget::ms_stylesRecomputed, ZRWidget::ms_drawListsRecorded};
}

void report(const char* name, double seconds, Counts before, Counts after) {
    std::printf("%-22s %8.1f us per frame  %8.1f styles  %7.1f draw lists recorded per frame\n", name,
                seconds * 1e6 / kFrames, double(after.styles - before.styles) / kFrames,
                double(after.lists - before.lists) / kFrames);
}

} // namespace

int main() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    zr::ZRSystem::setCurrentContext(context);
    vgu::DefaultAllocator allocator;
    vg::Context* vgContext = vg::createContext(&allocator, nullptr);
    zr::ZRSystem::ms_currentVgContext = vgContext;
    context->vgContext = vgContext;
    context->drawLists.initialize(vgContext);

    zr::css::StyleContext styles;
    auto* sheet = new zr::css::StyleSheet();
    zr::css::CSSParser::parse(kSheet, *sheet, &styles, nullptr, nullptr, false, nullptr);
    styles.addProvider(sheet, zr::css::kPriorityApp, true);

    auto* root = new ZRWidget();
    root->setOwnStyleContext(&styles);
    zr::Viewport& viewport = *context->getMainViewport();
    viewport.size = viewport.framebufferSize = {1200, 800};
    // The tree stands in for the viewport's own root while the bench runs.
    zr::ZRWidget* ownRoot = std::exchange(viewport.root, root);
    const std::vector<ZRWidget*> cells = buildTree(root);

    uint32_t frameNumber = 0;
    auto frame = [&] {
        context->preframe(++frameNumber);
        context->frame(frameNumber, false);
    };
    for (int i = 0; i < 4; ++i)
        frame();
    std::printf("%d widgets\n", int(cells.size()) + kPanels * (kRows + 1) + 1);

    Counts before = snapshot();
    double seconds = bench::bestOf(1, [&] {
        for (int i = 0; i < kFrames; ++i)
            frame();
    });
    report("steady", seconds, before, snapshot());

    before = snapshot();
    seconds = bench::bestOf(1, [&] {
        for (int i = 0; i < kFrames; ++i) {
            ZRWidget::setHoveredWidget(cells[size_t(i % 2 == 0 ? 100 : 2000)], false);
            frame();
        }
    });
    report("one hover change", seconds, before, snapshot());

    before = snapshot();
    seconds = bench::bestOf(1, [&] {
        for (int i = 0; i < kFrames; ++i) {
            root->setCSSClassString(qk::ImmutableString(i % 2 == 0 ? "dark" : ""));
            frame();
        }
    });
    report("theme class change", seconds, before, snapshot());

    ZRWidget::setHoveredWidget(nullptr, false);
    viewport.root = ownRoot;
    delete root;
    context->drawLists.freeAll();
    context->drawLists.finalize();
    zr::ZRSystem::ms_currentVgContext = nullptr;
    vg::destroyContext(vgContext);
    zr::WidgetContextState::forget(context);
    zr::ZRSystem::destroyContext(context);
    return 0;
}
