#pragma once

// A labelled tree type, unit costs and the textbook forest recursion of the
// tree edit distance, shared by the tests and the benchmark as the
// reference the fast algorithm is held against.

#include "window_manager/ted.h"

#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zr::test {

using CharNode = ted::node::Node<char>;

// Unit costs: a node goes or comes for 1, relabelling costs 1.
struct UnitCost {
    double del(const CharNode&) const { return 1; }
    double ins(const CharNode&) const { return 1; }
    double ren(const CharNode& a, const CharNode& b) const { return a.getLabel() == b.getLabel() ? 0 : 1; }
};

// "a(b c(d))": a node is a letter, its children in brackets.
inline CharNode parseTree(const std::string& text, size_t& at) {
    CharNode node(text[at++]);
    if (at < text.size() && text[at] == '(') {
        ++at;
        while (text[at] != ')') {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            node.addChild(parseTree(text, at));
        }
        ++at;
    }
    return node;
}

inline CharNode parseTree(const std::string& text) {
    size_t at = 0;
    return parseTree(text, at);
}

// The textbook recursion over forests, memoised on the forests' node
// lists: slow, but written from the definition, not from the algorithm.
template <class Node, class Model> class BruteForceDistance {
public:
    explicit BruteForceDistance(Model model) : model(model) {}

    double distance(const Node& a, const Node& b) { return forest({&a}, {&b}); }

private:
    using Forest = std::vector<const Node*>;

    static Forest withoutLastRoot(const Forest& f) {
        Forest rest(f.begin(), f.end() - 1);
        for (const Node& c : f.back()->getChildren()) rest.push_back(&c);
        return rest;
    }
    static Forest childrenOf(const Node* n) {
        Forest out;
        for (const Node& c : n->getChildren()) out.push_back(&c);
        return out;
    }

    double forest(const Forest& f, const Forest& g) {
        if (f.empty() && g.empty()) return 0;
        const auto key = std::make_pair(f, g);
        if (auto hit = memo.find(key); hit != memo.end()) return hit->second;
        double best = 1e300;
        if (!f.empty()) best = std::min(best, forest(withoutLastRoot(f), g) + model.del(*f.back()));
        if (!g.empty()) best = std::min(best, forest(f, withoutLastRoot(g)) + model.ins(*g.back()));
        if (!f.empty() && !g.empty()) {
            const Forest restF(f.begin(), f.end() - 1), restG(g.begin(), g.end() - 1);
            best = std::min(best, forest(childrenOf(f.back()), childrenOf(g.back())) + forest(restF, restG) +
                                      model.ren(*f.back(), *g.back()));
        }
        memo[key] = best;
        return best;
    }

    Model model;
    std::map<std::pair<Forest, Forest>, double> memo;
};

// A random tree of n nodes over a few letters.
inline CharNode randomTree(std::mt19937& random, int n) {
    std::vector<int> parent(size_t(n), -1);
    for (int i = 1; i < n; ++i) parent[size_t(i)] = int(random() % unsigned(i));
    std::function<CharNode(int)> build = [&](int i) {
        CharNode node(char('a' + random() % 3));
        for (int c = i + 1; c < n; ++c) {
            if (parent[size_t(c)] == i) node.addChild(build(c));
        }
        return node;
    };
    return build(0);
}


} // namespace zr::test
