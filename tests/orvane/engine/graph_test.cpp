/*
 * Checks how a kvgraph::Graph orders and calls its nodes, using nodes that log each call they get.
 * Compiling groups nodes that feed each other into components and puts producers before consumers.
 * Running then hands a node outside any loop the whole block and steps the members of a loop one
 * sample at a time. The tests write edges straight into the graph, compile, run and compare the
 * log with a list. Others count allocations during compiling, and the last one inspects the
 * instrument's own graph.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/graph.h"
#include "engine/orvane_dsp.h"
#include "engine/orvane_dsp_impl.h"
#include "support/alloc_counter.h"

namespace {

// One logged call, covering samples start to start + count - 1 of the block.
struct Call {
    int node;
    uint32_t start;
    uint32_t count;
    // Lets EXPECT_EQ compare whole call lists, so a missing, extra or misplaced call fails too.
    bool operator==(const Call&) const = default;
};

// A graph of n recording nodes.
struct Recorder {
    // The node functions capture this, so a Recorder must stay where it was built: a copy's nodes
    // would log into the original.
    explicit Recorder(int n) {
        for (int i = 0; i < n; ++i) {
            graph.addNode("n", [this, i](uint32_t s, uint32_t c) { calls.push_back({i, s, c}); });
        }
    }
    void edge(int from, int to, bool enabled = true) { graph.edges.push_back({from, to, enabled}); }
    void run(uint32_t count) {
        // Edges pushed straight into the vector cannot mark the graph as changed, so it is marked
        // here. Compiling is expected to clear the mark.
        graph.dirty = true;
        graph.compile();
        // Drops the log of an earlier run, so a test can run twice and compare only the second.
        calls.clear();
        graph.run(count);
    }
    kvgraph::Graph graph;
    std::vector<Call> calls;
};

TEST(Graph, AddNodeReturnsInsertionIndex) {
    kvgraph::Graph g;
    EXPECT_EQ(g.addNode("a", [](uint32_t, uint32_t) {}), 0);
    EXPECT_EQ(g.addNode("b", [](uint32_t, uint32_t) {}), 1);
}

// In "ready order by id" the edge is 2 to 0. Nodes 1, 2 and 3 are ready at first; 1 runs, then 2,
// which frees 0, and 0 goes before 3 because its id is lower. The duplicate edge checks that
// counting a producer twice does not leave its consumer waiting forever.
TEST(Graph, ProducersRunBeforeConsumersWithLowestIdFirstAmongReady) {
    struct Case {
        const char* name;
        int nodes;
        std::vector<std::pair<int, int>> edges;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"no edges", 3, {}, {0, 1, 2}},
        {"chain backwards", 3, {{2, 1}, {1, 0}}, {2, 1, 0}},
        {"diamond", 4, {{3, 1}, {3, 2}, {1, 0}, {2, 0}}, {3, 1, 2, 0}},
        {"ready order by id", 4, {{2, 0}}, {1, 2, 0, 3}},
        {"duplicate edges", 2, {{1, 0}, {1, 0}}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r(c.nodes);
        for (auto [from, to] : c.edges) r.edge(from, to);
        r.run(16);
        std::vector<Call> expected;
        for (int n : c.order) expected.push_back({n, 0, 16});
        EXPECT_EQ(r.calls, expected);
        EXPECT_FALSE(r.graph.dirty);
    }
}

// Nodes 0 and 1 feed each other and 2 feeds 0. So 2 gets all three samples in one call, then 0 and
// 1 alternate. The two components are {2} and {0, 1}.
TEST(Graph, CycleRunsItsMembersInterleavedSampleBySample) {
    Recorder r(3);
    r.edge(1, 0);  // whatever the edge order, members run in id order
    r.edge(0, 1);
    r.edge(2, 0);
    r.run(3);
    const std::vector<Call> expected = {{2, 0, 3}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}, {1, 2, 1}};
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(r.graph.componentCount, 2);
}

// Component size alone does not decide the stepping: node 1 is alone in its component but reads
// its own output, so it gets one sample per call.
TEST(Graph, SelfEdgeMakesASingleNodeRunPerSample) {
    Recorder r(2);
    r.edge(1, 1);
    r.edge(0, 1);
    r.run(2);
    const std::vector<Call> expected = {{0, 0, 2}, {1, 0, 1}, {1, 1, 1}};
    EXPECT_EQ(r.calls, expected);
}

// If enabled, the two edges would form a cycle and the log would show calls of one sample.
TEST(Graph, DisabledEdgeNeitherOrdersNorFormsACycle) {
    Recorder r(2);
    r.edge(1, 0, false);
    r.edge(0, 1, false);
    r.run(4);
    const std::vector<Call> expected = {{0, 0, 4}, {1, 0, 4}};
    EXPECT_EQ(r.calls, expected);
}

// A recursive search would go 20000 calls deep here and could overflow the stack. The closing edge
// makes all nodes one component, and node 0 comes first by id although the edges were added from
// the other end.
TEST(Graph, LongChainCompilesWithoutRecursion) {
    const int n = 20000;
    Recorder r(n);
    for (int i = n - 1; i > 0; --i) r.edge(i, i - 1);
    r.edge(0, n - 1);  // one big cycle
    r.run(1);
    EXPECT_EQ(r.graph.componentCount, 1);
    EXPECT_EQ(r.calls.size(), static_cast<size_t>(n));
    EXPECT_EQ(r.calls.front().node, 0);
}

TEST(Graph, NodeAddedAfterCompilingTakesPartInTheNextCompile) {
    Recorder r(2);
    r.edge(1, 0);
    r.run(1);
    // The logged id 2 is written by hand and relies on addNode returning the insertion index.
    r.graph.addNode("late", [&r](uint32_t s, uint32_t c) { r.calls.push_back({2, s, c}); });
    r.edge(2, 1);
    r.run(5);
    const std::vector<Call> expected = {{2, 0, 5}, {1, 0, 5}, {0, 0, 5}};
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(r.graph.index.size(), 3u);
}

// The components are {3, 4, 5}, {0}, {1} and {2}; the self edge on 1 adds none. The second compile
// checks that the lists keep their memory when refilled.
TEST(Graph, CompileAfterReserveAllocatesNothing) {
    Recorder r(6);
    for (auto [from, to] : {std::pair{5, 4}, {4, 3}, {3, 5}, {2, 1}, {1, 1}, {0, 2}}) r.edge(from, to);
    r.graph.reserve();
    zr::test::AllocCounter counter;
    r.graph.compile();
    r.graph.compile();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(r.graph.componentCount, 4);
}

// Room for the successor lists grows with the edges, not with nodes times
// edges: a long chain needs one slot per node.
TEST(Graph, ReserveGivesEachNodeRoomForItsOwnEdgesOnly) {
    const int n = 20000;
    Recorder r(n);
    for (int i = 0; i + 1 < n; ++i) r.edge(i, i + 1);
    // Disabled edges need room too, since they can be enabled later without another reserve. Node
    // 0 has one enabled and three disabled edges, hence the capacity of at least 4 below.
    for (int to : {1, 2, 3}) r.edge(0, to, false);
    r.edge(7, 7);
    r.graph.reserve();
    size_t slots = 0;
    for (const auto& list : r.graph.successors) slots += list.capacity();
    // The edges number 19999 + 3 + 1 = 20003, so the lists together may hold no more slots than
    // that.
    EXPECT_LE(slots, r.graph.edges.size());
    EXPECT_GE(r.graph.successors[0].capacity(), 4u);
    zr::test::AllocCounter counter;
    for (auto& e : r.graph.edges) e.enabled = true;
    r.graph.compile();
    EXPECT_EQ(counter.count(), 0u);
    // Apart from the self edge on 7, every edge leads to a higher id, so no two nodes share a
    // component.
    EXPECT_EQ(r.graph.componentCount, n);
}

// An empty std::function is accepted when added and compiled; it throws only when called.
TEST(Graph, EmptyNodeFunctionRaisesBadFunctionCall) {
    kvgraph::Graph g;
    g.addNode("empty", nullptr);
    g.compile();
    EXPECT_THROW(g.run(1), std::bad_function_call);
}

TEST(Graph, InstrumentRunsEachNodeOnceInSignalOrder) {
    orvane::OrvaneDSP dsp;
    kvgraph::Graph& g = dsp.impl().graph;
    ASSERT_EQ(g.nodes.size(), 7u);
    std::vector<std::string> names;
    for (int c : g.order) {
        // One member per component means no feedback between the instrument's nodes. It also lets
        // the next line read just the first member.
        ASSERT_EQ(g.memberEnd(c) - g.componentStart[c], 1);
        names.push_back(g.nodes[g.members[g.componentStart[c]]].name);
    }
    const std::vector<std::string> expected = {"keys", "lfo", "tone", "bus", "env", "vcf", "vca"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(g.edges.size(), 10u);
}

} // namespace
