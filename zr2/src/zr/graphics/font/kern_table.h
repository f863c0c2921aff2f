#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr {

// Horizontal pair kerning from a TrueType 'kern' table: the first usable
// format-0 subtable of a version 0 or version 1 table. Pairs stay sorted
// by (left, right) as the table stores them.
class KernTable {
public:
    // Keeps a copy of the chosen pairs; anything malformed leaves none.
    void load(const uint8_t* data, size_t length);
    bool empty() const { return pairs.empty(); }
    size_t size() const { return pairs.size(); }
    // Font units; 0 for a pair the table does not list.
    int lookup(uint16_t left, uint16_t right) const;

private:
    struct Pair {
        uint32_t key;
        int16_t value;
    };
    std::vector<Pair> pairs;
};

} // namespace zr
