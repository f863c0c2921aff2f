#include "zr/text/wrap_count_tree.h"

namespace zr {

void WrapCountTree::reset(int n) {
    lineCount = n < 0 ? 0 : n;
    tree.assign(size_t(lineCount) + 1, 0);
    for (int i = 1; i <= lineCount; ++i)
        tree[size_t(i)] = i & -i;
    counts.assign(size_t(lineCount), 1);
}

void WrapCountTree::update(int line, int count) {
    if (line < 0 || line >= lineCount || counts[size_t(line)] == count) return;
    const int diff = count - counts[size_t(line)];
    counts[size_t(line)] = count;
    for (int i = line + 1; i <= lineCount; i += i & -i)
        tree[size_t(i)] += diff;
}

int WrapCountTree::prefix(int line) const {
    if (line > lineCount) line = lineCount;
    int sum = 0;
    for (int i = line; i > 0; i &= i - 1)
        sum += tree[size_t(i)];
    return sum;
}

int WrapCountTree::docLineOf(int d) const {
    // The last line whose prefix is at or below d; lines of zero display
    // lines cannot occur (every line has at least one).
    int pos = 0, remaining = d;
    int step = 1;
    while (step * 2 <= lineCount)
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next <= lineCount && tree[size_t(next)] <= remaining) {
            pos = next;
            remaining -= tree[size_t(next)];
        }
    }
    return pos < lineCount ? pos : (lineCount > 0 ? lineCount - 1 : 0);
}

} // namespace zr
