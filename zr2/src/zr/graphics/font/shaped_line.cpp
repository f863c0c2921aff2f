/*
 * Maps between byte offsets and x positions on a shaped line by way of its clusters. Offsets are
 * found by binary search, so clusters and innerBoundaries must stay sorted in text order, while x
 * positions may jump about where directions mix. Positions inside a cluster come from dividing its
 * width equally among its characters.
 */
#include "zr/graphics/font/shaped_line.h"

#include <algorithm>
#include <cmath>

namespace zr {

int ShapedLine::clusterAt(int at) const {
    if (clusters.empty() || at < 0 || at >= length) return -1;
    // Finds the first cluster starting after the byte and steps back one: with starts 0, 3 and 5,
    // byte 4 gives 2 - 1 = 1.
    const auto it = std::upper_bound(clusters.begin(), clusters.end(), at,
                                     [](int byte, const LineCluster& c) { return byte < c.start; });
    return it == clusters.begin() ? -1 : int(it - clusters.begin()) - 1;
}

int ShapedLine::partOffset(const LineCluster& c, int part) const {
    if (part <= 0) return c.start;
    if (part >= c.characters) return c.end;
    // The first boundary beyond c.start ends the cluster's first character. For a cluster [4, 10)
    // of three characters with boundaries 6 and 8, part 2 gives 8.
    const auto first = std::upper_bound(innerBoundaries.begin(), innerBoundaries.end(), c.start);
    return *(first + part - 1);
}

float ShapedLine::partX(const LineCluster& c, int part) const {
    const float share = (c.right - c.left) * float(part) / float(c.characters);
    return c.rightToLeft() ? c.right - share : c.left + share;
}

namespace {

// Characters of cluster c that lie before byte `at`.
int partsBefore(const ShapedLine& line, const LineCluster& c, int at) {
    int part = 0;
    // An offset in the middle of a character does not count that character, so the caret falls
    // back to its start.
    while (part < c.characters && line.partOffset(c, part + 1) <= at)
        ++part;
    return part;
}

} // namespace

float ShapedLine::caretX(int at) const {
    if (clusters.empty()) return 0.0f;
    at = std::clamp(at, 0, length);
    // No cluster holds the offset at the text's end; an index one past the last leaves next null
    // and previous the last cluster.
    const int index = at < length ? clusterAt(at) : int(clusters.size());
    if (index < 0) return 0.0f;
    if (index < int(clusters.size()) && at > clusters[size_t(index)].start) {
        const LineCluster& c = clusters[size_t(index)];
        return partX(c, partsBefore(*this, c, at));
    }
    // Between two characters the caret stands where text of the
    // paragraph's direction would go: by the one of that direction.
    const bool paragraphRtl = baseLevel != 0;
    const LineCluster* next = index < int(clusters.size()) ? &clusters[size_t(index)] : nullptr;
    const LineCluster* previous = index > 0 ? &clusters[size_t(index) - 1] : nullptr;
    auto leading = [](const LineCluster& c) { return c.rightToLeft() ? c.right : c.left; };
    auto trailing = [](const LineCluster& c) { return c.rightToLeft() ? c.left : c.right; };
    if (next != nullptr && next->rightToLeft() == paragraphRtl) return leading(*next);
    if (previous != nullptr && previous->rightToLeft() == paragraphRtl) return trailing(*previous);
    if (next != nullptr) return leading(*next);
    return paragraphRtl ? 0.0f : width;
}

int ShapedLine::hitTest(float x) const {
    if (clusters.empty()) return 0;
    const LineCluster* under = nullptr;
    const LineCluster* leftmost = &clusters.front();
    const LineCluster* rightmost = &clusters.front();
    for (const LineCluster& c : clusters) {
        if (c.right > c.left && x >= c.left && x < c.right) under = &c;
        if (c.left < leftmost->left) leftmost = &c;
        // On equal edges the later cluster wins, so in left-to-right text a point past the end
        // lands after trailing marks of no width.
        if (c.right >= rightmost->right) rightmost = &c;
    }
    if (under == nullptr) {
        // At the left edge of a line of no width (a lone mark or joiner),
        // the caret goes before it.
        if (x <= leftmost->left) return leftmost->rightToLeft() ? leftmost->end : leftmost->start;
        return rightmost->rightToLeft() ? rightmost->start : rightmost->end;
    }
    const LineCluster& c = *under;
    float along = (x - c.left) / (c.right - c.left);
    if (c.rightToLeft()) along = 1.0f - along;
    // Rounds to the nearest boundary: three characters over 30 units hit at 16 give int(1.6 + 0.5)
    // = 2.
    const int part = int(along * float(c.characters) + 0.5f);
    return part == 0 ? beforeMarksAt(c) : partOffset(c, part);
}

int ShapedLine::beforeMarksAt(const LineCluster& c) const {
    // Characters of no width drawn at c's leading edge (lone marks,
    // joiners) come before c: a point there lands before them.
    const float edge = c.rightToLeft() ? c.right : c.left;
    // c must be an element of clusters, not a copy, since its index comes from its address.
    size_t i = size_t(&c - clusters.data());
    while (i > 0 && clusters[i - 1].left == clusters[i - 1].right && clusters[i - 1].left == edge)
        --i;
    return clusters[i].start;
}

void ShapedLine::selectionSpans(int from, int to, std::vector<Span>& out) const {
    out.clear();
    from = std::max(from, 0);
    to = std::min(to, length);
    if (from >= to) return;
    for (const LineCluster& c : clusters) {
        if (c.end <= from || c.start >= to) continue;
        const float a = partX(c, partsBefore(*this, c, from));
        const float b = partX(c, to >= c.end ? c.characters : partsBefore(*this, c, to));
        if (a != b) out.push_back({std::min(a, b), std::max(a, b)});
    }
    // Clusters come in text order, which is not left to right where directions mix; joining
    // neighbours needs them sorted by left edge.
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (kept > 0 && out[i].left <= out[kept - 1].right + 0.01f)
            out[kept - 1].right = std::max(out[kept - 1].right, out[i].right);
        else
            out[kept++] = out[i];
    }
    out.resize(kept);
}

} // namespace zr
