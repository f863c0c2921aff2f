// Window layouts: the tree edit distance on random trees of 50 to 500 nodes
// against the textbook forest recursion the tests hold it to (both compute
// the same distance under unit costs; the recursion only up to the sizes it
// finishes in), and whole matches of window sets of 10, 50 and 200 windows.

#include "extras/window_manager/ted_reference.h"
#include "window_manager/zr_window_registry.h"
#include "window_manager/zr_windowset_matcher.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using zr::test::CharNode;

std::pair<CharNode, CharNode> treePair(int n) {
    std::mt19937 random{unsigned(n)};
    CharNode a = zr::test::randomTree(random, n);
    CharNode b = zr::test::randomTree(random, n);
    return {std::move(a), std::move(b)};
}

void BM_TedZhangShasha(benchmark::State& state) {
    const auto [a, b] = treePair(int(state.range(0)));
    for (auto _ : state) {
        ted::ZhangShasha<char, zr::test::UnitCost> ted{zr::test::UnitCost()};
        benchmark::DoNotOptimize(ted.treeEditDistance(a, b, false));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TedZhangShasha)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TedZhangShashaWithScript(benchmark::State& state) {
    const auto [a, b] = treePair(int(state.range(0)));
    for (auto _ : state) {
        ted::ZhangShasha<char, zr::test::UnitCost> ted{zr::test::UnitCost()};
        benchmark::DoNotOptimize(ted.treeEditDistance(a, b, true));
        std::vector<ted::ZhangShasha<char, zr::test::UnitCost>::Operation> script;
        ted.expandChain(ted.getSize1(), ted.getSize2(), script);
        benchmark::DoNotOptimize(script.data());
    }
}
BENCHMARK(BM_TedZhangShashaWithScript)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_TedReference(benchmark::State& state) {
    const auto [a, b] = treePair(int(state.range(0)));
    for (auto _ : state) {
        zr::test::BruteForceDistance<CharNode, zr::test::UnitCost> reference{zr::test::UnitCost()};
        benchmark::DoNotOptimize(reference.distance(a, b));
    }
}
BENCHMARK(BM_TedReference)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// A dock of `windows` panes in tab groups of four inside alternating
// layouts; the target moves every fifth pane to another group and swaps
// the axis of every other layout.
std::string dockText(int windows, bool shifted) {
    std::string out = "item DockContainer\n\titem DockContainerMain\n";
    for (int group = 0; group * 4 < windows; ++group) {
        out += "\t\titem Layout\n";
        if ((group % 2 == 0) != shifted) out += "\t\t\taxis y\n";
        for (int half = 0; half < 2; ++half) {
            out += "\t\t\titem Tabs\n";
            for (int k = 0; k < 2; ++k) {
                int w = group * 4 + half * 2 + k;
                if (w >= windows) break;
                if (shifted && w % 5 == 0) w = (w + 7) % windows;
                out += "\t\t\t\titem Window\n\t\t\t\t\tid Pane " + std::to_string(w) + "\n";
            }
        }
    }
    return out;
}

void BM_MatchWindowSets(benchmark::State& state) {
    const int windows = int(state.range(0));
    zr::WindowRegistry registry;
    for (int i = 0; i < windows; ++i) registry.registerInternal("Pane " + std::to_string(i), {}, nullptr, {});
    zr::WindowSet current, target;
    current.fromStringData(dockText(windows, false), registry);
    target.fromStringData(dockText(windows, true), registry);
    for (auto _ : state) {
        zr::WindowSet output;
        zr::WindowSetMatcher matcher(current, target, registry);
        benchmark::DoNotOptimize(matcher.computeTransform(output, false));
    }
    state.SetComplexityN(windows);
}
BENCHMARK(BM_MatchWindowSets)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
