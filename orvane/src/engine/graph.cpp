/*
 * Turns nodes and directed edges into a run order, then calls the node functions in it. compile
 * rebuilds the adjacency lists, groups mutually reachable nodes into components, sorts each group
 * and orders the groups by their dependencies. Components are ranges in members, delimited by
 * componentStart, and order holds component numbers rather than node ids. run reads only these
 * tables and does not look at dirty, so the caller must compile after changing nodes or edges.
 */
#include "engine/graph.h"

#include <algorithm>
#include <utility>

namespace kvgraph {

// The returned id is the node's position in nodes; edges name their ends by it, and lower ids win
// ties in the schedule.
int32_t Graph::addNode(const char* name, Fn fn) {
    nodes.push_back(Node{name, std::move(fn)});
    return static_cast<int32_t>(nodes.size() - 1);
}

void Graph::reserve() {
    size_t n = nodes.size();
    // Each node's list gets room for its own outgoing edges, enabled or not,
    // so toggling an edge later never makes compile allocate.
    std::vector<uint32_t> outDegree(n, 0);
    for (const Edge& edge : edges) {
        if (edge.from != edge.to) ++outDegree[edge.from];
    }
    successors.resize(n);
    for (size_t i = 0; i < n; ++i) successors[i].reserve(outDegree[i]);
    index.assign(n, -1);
    lowLink.assign(n, 0);
    onStack.assign(n, 0);
    component.assign(n, -1);
    selfLoop.assign(n, 0);
    stack.reserve(n);
    frames.reserve(n);
    componentStart.reserve(n);
    members.reserve(n);
    representative.resize(n);
    inDegree.resize(n);
    scheduled.resize(n);
    order.reserve(n);
}

void Graph::compile() {
    // The size of index records the node count of the last reserve, so only a changed node count
    // triggers a new one.
    if (index.size() != nodes.size()) reserve();
    size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        successors[i].clear();
        selfLoop[i] = 0;
    }
    for (const Edge& e : edges) {
        if (!e.enabled) continue;
        if (e.from == e.to) {
            // A self edge is kept out of successors because it cannot affect the grouping; run
            // needs it to tell a lone feedback node from a plain one.
            selfLoop[e.from] = 1;
        } else {
            successors[e.from].push_back(e.to);
        }
    }
    std::fill(index.begin(), index.end(), -1);
    std::fill(component.begin(), component.end(), -1);
    stack.clear();
    componentStart.clear();
    members.clear();
    indexCounter = 0;
    componentCount = 0;
    for (size_t i = 0; i < n; ++i) {
        if (index[i] < 0) strongConnect(static_cast<int32_t>(i));
    }
    sortMembers();
    schedule();
    dirty = false;
}

void Graph::visit(int32_t v) {
    index[v] = indexCounter;
    lowLink[v] = indexCounter;
    ++indexCounter;
    stack.push_back(v);
    onStack[v] = 1;
    frames.push_back(Frame{v, 0});
}

// Tarjan's algorithm with an explicit stack, so deep graphs cannot overflow
// the thread's stack.
void Graph::strongConnect(int32_t v) {
    frames.clear();
    visit(v);
    while (!frames.empty()) {
        Frame& top = frames.back();
        int32_t u = top.node;
        if (top.nextEdge < successors[u].size()) {
            // nextEdge advances before the visit, so the parent resumes at its following edge once
            // the child's frame is popped. top is not used after visit, which pushes onto frames.
            int32_t w = successors[u][top.nextEdge++];
            if (index[w] < 0) {
                visit(w);
            } else if (onStack[w]) {
                lowLink[u] = std::min(lowLink[u], index[w]);
            }
            continue;
        }
        // u is the root of its component, and everything above it on the stack belongs to it. With
        // edges 0->1, 1->0 and 1->2, node 2 closes first as component 0, then {0, 1} as component
        // 1, so the numbering runs against the data flow and schedule must order it.
        if (lowLink[u] == index[u]) {
            componentStart.push_back(static_cast<int32_t>(members.size()));
            int32_t w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = 0;
                component[w] = componentCount;
                members.push_back(w);
            } while (w != u);
            ++componentCount;
        }
        frames.pop_back();
        if (!frames.empty()) {
            int32_t p = frames.back().node;
            lowLink[p] = std::min(lowLink[p], lowLink[u]);
        }
    }
}

int32_t Graph::memberEnd(int32_t c) const {
    return c + 1 < componentCount ? componentStart[c + 1] : static_cast<int32_t>(members.size());
}

void Graph::sortMembers() {
    for (int32_t c = 0; c < componentCount; ++c) {
        int32_t begin = componentStart[c];
        int32_t end = memberEnd(c);
        for (int32_t i = begin + 1; i < end; ++i) {
            int32_t value = members[i];
            int32_t j = i;
            // Insertion sort works in place, without allocating. Ascending ids fix the order in
            // which a loop's nodes are stepped and put the smallest id first for representative.
            for (; j > begin && members[j - 1] > value; --j) members[j] = members[j - 1];
            members[j] = value;
        }
        representative[c] = members[begin];
        inDegree[c] = 0;
        scheduled[c] = 0;
    }
}

// Kahn's algorithm over the components; among the ready ones the lowest node
// id runs first, which makes the order deterministic.
void Graph::schedule() {
    for (size_t u = 0; u < nodes.size(); ++u) {
        for (int32_t w : successors[u]) {
            // Parallel edges count once each here and are released once each below, so the count
            // still reaches zero.
            if (component[w] != component[u]) ++inDegree[component[w]];
        }
    }
    order.clear();
    for (int32_t round = 0; round < componentCount; ++round) {
        int32_t best = -1;
        for (int32_t c = 0; c < componentCount; ++c) {
            if (scheduled[c] || inDegree[c] != 0) continue;
            if (best < 0 || representative[c] < representative[best]) best = c;
        }
        if (best < 0) break;
        scheduled[best] = 1;
        order.push_back(best);
        for (int32_t m = componentStart[best]; m < memberEnd(best); ++m) {
            for (int32_t w : successors[members[m]]) {
                if (component[w] != best) --inDegree[component[w]];
            }
        }
    }
}

void Graph::run(uint32_t count) {
    for (int32_t c : order) {
        int32_t begin = componentStart[c];
        int32_t end = memberEnd(c);
        // Only a lone node without a self edge may take the whole block at once. In a loop of
        // nodes 2 and 5 the calls go 2, 5 for sample 0, then 2, 5 for sample 1, so node 2 sees
        // what node 5 wrote one sample earlier.
        if (end - begin == 1 && !selfLoop[members[begin]]) {
            nodes[members[begin]].fn(0, count);
            continue;
        }
        for (uint32_t j = 0; j < count; ++j) {
            for (int32_t m = begin; m < end; ++m) nodes[members[m]].fn(j, 1);
        }
    }
}

} // namespace kvgraph
