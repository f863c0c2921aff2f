#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kvgraph {

// Block scheduler for the engine's processing nodes. compile() sorts nodes
// so each runs after the nodes feeding it. Nodes inside a feedback loop
// (including a node feeding itself) are stepped together sample by sample,
// so every loop sees a one-sample delay. Build and compile on the owner's
// thread; run() is allocation- and lock-free for the audio thread.
class Graph {
public:
    using Fn = std::function<void(uint32_t start, uint32_t count)>;

    struct Node {
        const char* name;  // not owned; identification only
        Fn fn;
    };

    struct Edge {
        int32_t from;
        int32_t to;
        bool enabled;
    };

    struct Frame {
        int32_t node;
        uint64_t nextEdge;
    };

    int32_t addNode(const char* name, Fn fn);

    // Sizes the per-node arrays and reserves the stacks so that compile
    // does not allocate for the current node and edge counts.
    void reserve();

    // Finds the strongly connected components and their run order.
    void compile();

    // Runs every node over count samples. An empty node function raises
    // std::bad_function_call.
    void run(uint32_t count);

    // One past the last entry of component c in members.
    int32_t memberEnd(int32_t c) const;

    std::vector<Node> nodes;
    std::vector<Edge> edges;  // appended by the owner, who then sets dirty
    bool dirty = false;

    std::vector<std::vector<int32_t>> successors;
    std::vector<int32_t> index;
    std::vector<int32_t> lowLink;
    std::vector<uint8_t> onStack;
    std::vector<int32_t> component;
    std::vector<uint8_t> selfLoop;

    std::vector<int32_t> stack;
    std::vector<Frame> frames;
    int32_t indexCounter = 0;
    int32_t componentCount = 0;

    std::vector<int32_t> componentStart;
    std::vector<int32_t> members;
    std::vector<int32_t> representative;
    std::vector<int32_t> inDegree;
    std::vector<uint8_t> scheduled;
    std::vector<int32_t> order;

private:
    void strongConnect(int32_t v);
    void visit(int32_t v);
    void sortMembers();
    void schedule();
};

} // namespace kvgraph
