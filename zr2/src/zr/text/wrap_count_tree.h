#pragma once

#include <cstddef>
#include <vector>

namespace zr {

// Display lines per document line, summed in a binary indexed tree so that
// display and document line numbers convert in logarithmic time.
class WrapCountTree {
public:
    // n lines of one display line each.
    void reset(int n);
    void update(int line, int count);
    // Display lines of document lines 0 .. line - 1.
    int prefix(int line) const;
    int total() const { return prefix(lineCount); }
    int count(int line) const { return counts[size_t(line)]; }
    int size() const { return lineCount; }
    // The document line that holds display line d.
    int docLineOf(int d) const;

private:
    std::vector<int> tree; // 1-based
    std::vector<int> counts;
    int lineCount = 0;
};

} // namespace zr
