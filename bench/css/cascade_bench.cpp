// The cascade over a widget-like tree: every node's style computed from a
// sheet of 300 rules (class, type, id, descendant, child, sibling, state,
// attribute, structural, var() and calc() rules), then the cost of a hover
// change and of a class change on a container. Counters give the time per
// node and how many style tables each change had to build.

#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace zr::css;

std::string cascadeSheet() {
    std::string css = "x { --gap: 4px; --accent: #3060c0; }\n";
    char b[256];
    for (int i = 0; i < 300; ++i) {
        switch (i % 10) {
        case 0:
            std::snprintf(b, sizeof b, ".cell-%d { padding-left: %dpx; color: #%06x }\n", i, i % 9, i * 4099);
            break;
        case 1:
            std::snprintf(b, sizeof b, ".panel-%d .row { margin-top: var(--gap) }\n", i % 40);
            break;
        case 2:
            std::snprintf(b, sizeof b, ".row-%d:hover .cell { background-color: var(--accent) }\n", i % 30);
            break;
        case 3:
            std::snprintf(b, sizeof b, ".panel-%d > .row-%d { padding-top: calc(2 * %dpx) }\n", i % 40,
                          i % 30, i % 5);
            break;
        case 4:
            std::snprintf(b, sizeof b, "Button.tag-%d:active { opacity: 0.%d }\n", i % 20, i % 9 + 1);
            break;
        case 5:
            std::snprintf(b, sizeof b,
                          ".cell-%d + .cell { border-left-width: 1px; border-left-style: solid }\n", i);
            break;
        case 6:
            // Striped rows: a structural test on an ancestor keeps these
            // cells from sharing, so there are only a few.
            if (i < 30)
                std::snprintf(b, sizeof b, ".row:nth-child(2n+1) .cell-%d { opacity: 0.9 }\n", i);
            else
                std::snprintf(b, sizeof b, ".cell-%d:nth-child(%dn+1) { opacity: 0.9 }\n", i, i % 4 + 2);
            break;
        case 7:
            std::snprintf(b, sizeof b, "[data-kind=k%d] { border-top-width: 2px; border-top-style: solid }\n",
                          i % 12);
            break;
        case 8:
            std::snprintf(b, sizeof b, "#item-%d { width: %dem }\n", i, i % 7 + 1);
            break;
        default:
            std::snprintf(b, sizeof b, ".on .cell-%d:focus { outline-width: 2px; outline-style: solid }\n",
                          i - 9);
            break;
        }
        css += b;
    }
    return css;
}

// root > panels > rows > cells (and a button per row). Panels repeat four
// looks and rows three, as lists and toolbars do.
struct Tree {
    explicit Tree(int nodes) {
        StyleSheet* sheet = new StyleSheet;
        CSSParser::parse(cascadeSheet(), *sheet, &ctx, nullptr, nullptr, false, nullptr);
        ctx.addProvider(sheet, kPriorityApp, true);
        root = &add(nullptr, "Root", "");
        int made = 1;
        for (int p = 0; made < nodes; ++p) {
            CSSNode& panel = add(root, "Box", "panel-" + std::to_string(p % 4));
            ++made;
            for (int r = 0; r < 10 && made < nodes; ++r) {
                CSSNode& row = add(&panel, "Box", "row-" + std::to_string(r % 3), "row");
                rows.push_back(&row);
                ++made;
                for (int c = 0; c < 18 && made < nodes; ++c, ++made) {
                    // Cells in the same column look alike across rows.
                    CSSNode& cell =
                        add(&row, "Label", "cell-" + std::to_string((c * 16 + p % 2) % 300), "cell");
                    if (c % 5 == 0) cell.setAttr(cssId("data-kind"), std::string("k").append(std::to_string(c % 12)));
                    if (c == 3) cell.idHash = cssId("item-" + std::to_string(p % 300));
                }
                if (made < nodes) add(&row, "Button", "tag-" + std::to_string(r), "");
                ++made;
            }
        }
        count = made;
    }
    ~Tree() {
        for (CSSNode& n : nodes) {
            ctx.releaseNodeStyleTable(n);
            n.freeAttrs();
        }
    }

    CSSNode& add(CSSNode* parent, std::string_view type, const std::string& c1, std::string_view c2 = {}) {
        CSSNode& n = nodes.emplace_back();
        n.styleContext = &ctx;
        n.typeHash = cssId(type);
        if (!c1.empty()) n.classHashes[0] = cssId(c1);
        if (!c2.empty()) n.classHashes[1] = cssId(c2);
        if (parent != nullptr) {
            n.parent = parent;
            n.prevSibling = parent->lastChild;
            (parent->lastChild ? parent->lastChild->nextSibling : parent->firstChild) = &n;
            parent->lastChild = &n;
            n.childIndex = parent->childCount++;
        }
        return n;
    }

    void compute(CSSNode& node, const ComputedStyle* parentStyle) {
        ctx.computeStyle(node, parentStyle);
        const ComputedStyle* own = node.styleTable ? node.styleTable->baseStyle() : nullptr;
        for (CSSNode* c = node.firstChild; c; c = c->nextSibling)
            compute(*c, own);
    }

    StyleContext ctx;
    std::deque<CSSNode> nodes;
    std::vector<CSSNode*> rows;
    CSSNode* root = nullptr;
    int count = 0;
};

// Every node matched and computed from scratch (shared tables dropped first).
void CascadeFullTree(benchmark::State& state) {
    Tree tree(int(state.range(0)));
    uint32_t builds = 0;
    for (auto _ : state) {
        tree.ctx.invalidateAll(*tree.root);
        const uint32_t before = tree.ctx.tableBuilds;
        tree.compute(*tree.root, nullptr);
        builds = tree.ctx.tableBuilds - before;
    }
    state.counters["nodes"] = tree.count;
    state.counters["tables_built"] = builds;
    state.counters["time_per_node"] = benchmark::Counter(
        tree.count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CascadeFullTree)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A row that hover rules name gains hover: its flow mask says that its
// descendants depend on it, and those pick their parent-hovered variant.
// Nothing is recomputed.
void CascadeHoverChange(benchmark::State& state) {
    Tree tree(10000);
    tree.compute(*tree.root, nullptr);
    std::vector<CSSNode*> hoverRows;
    for (CSSNode* row : tree.rows)
        if (row->styleTable->ancestorFlowMask & uint32_t(zr::WidgetState::Hovered)) hoverRows.push_back(row);
    if (hoverRows.empty()) {
        state.SkipWithError("no row depends on hover");
        return;
    }
    size_t next = 0;
    uint32_t builds = 0, affected = 0;
    for (auto _ : state) {
        CSSNode& row = *hoverRows[next++ % hoverRows.size()];
        const uint32_t before = tree.ctx.tableBuilds;
        affected = 0;
        if (row.styleTable->ancestorFlowMask & uint32_t(zr::WidgetState::Hovered)) {
            for (CSSNode* c = row.firstChild; c; c = c->nextSibling) {
                if ((c->styleTable->parentStateMask & uint32_t(zr::WidgetState::ParentHovered)) == 0)
                    continue;
                benchmark::DoNotOptimize(c->styleTable->getStyle(zr::WidgetState::ParentHovered));
                ++affected;
            }
        }
        tree.compute(row, nullptr);
        builds = tree.ctx.tableBuilds - before;
    }
    state.counters["recomputed_per_change"] = builds;
    state.counters["restyled_children"] = affected;
}
BENCHMARK(CascadeHoverChange);

// A panel gains or loses the class "on", which descendant rules name: the
// panel and its subtree are marked and recomputed.
void CascadeClassChange(benchmark::State& state) {
    Tree tree(10000);
    tree.compute(*tree.root, nullptr);
    CSSNode& panel = *tree.root->firstChild;
    uint32_t builds = 0, visited = 0;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        panel.classHashes[1] = on ? cssId("on") : 0;
        cssNodeTokensMutated(&tree.ctx);
        const uint32_t before = tree.ctx.tableBuilds;
        visited = 0;
        CSSNode* n = &panel;
        while (n != nullptr) {
            tree.ctx.invalidateNode(*n);
            ++visited;
            if (n->firstChild) {
                n = n->firstChild;
                continue;
            }
            while (n != &panel && !n->nextSibling)
                n = n->parent;
            n = n == &panel ? nullptr : n->nextSibling;
        }
        tree.compute(panel, tree.root->styleTable->baseStyle());
        builds = tree.ctx.tableBuilds - before;
    }
    state.counters["subtree_nodes"] = visited;
    state.counters["recomputed_per_change"] = builds;
}
BENCHMARK(CascadeClassChange)->Unit(benchmark::kMicrosecond);

} // namespace
