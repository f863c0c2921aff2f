#pragma once

#include <vector>

namespace qk::test {

// An element that logs its value when deleted, to show which elements an
// owning container deletes and in which order.
struct Tracked {
    Tracked(int v, std::vector<int>* log) : value(v), deleted(log) {}
    ~Tracked() { deleted->push_back(value); }
    int value;
    std::vector<int>* deleted;
};

} // namespace qk::test
