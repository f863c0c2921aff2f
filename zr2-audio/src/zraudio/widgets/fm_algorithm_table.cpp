/*
 * Answers routing and carrier queries from two constant tables with the same row order, so a
 * change to one row's connections has to be matched in the other table.
 */
#include "zraudio/widgets/fm_algorithm_table.h"

namespace zr {

namespace {

constexpr FmAlgorithmLayout kLayouts[8] = {
    {{0, 1, 2, 3}, {0, 0, 0, 0}, 3, {1, 2, 3}, {2, 3, 4}},
    {{0, 0, 1, 2}, {0, 1, 0.5f, 0.5f}, 3, {1, 2, 3}, {3, 3, 4}},
    {{1, 0, 1, 2}, {0, 1, 1, 0.5f}, 3, {1, 2, 3}, {4, 3, 4}},
    {{0, 1, 1, 2}, {0, 0, 1, 0.5f}, 3, {1, 2, 3}, {2, 4, 4}},
    {{0, 1, 0, 1}, {0, 0, 1, 1}, 2, {1, 3, 0}, {2, 4, 0}},
    {{0, 1, 1, 1}, {1, 0, 1, 2}, 3, {1, 1, 1}, {2, 3, 4}},
    {{0, 1, 1, 1}, {0, 0, 1, 2}, 1, {1, 0, 0}, {2, 0, 0}},
    {{0, 1, 2, 3}, {0, 0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}},
};

// 8 is operator 4 alone, 10 operators 2 and 4, 14 operators 2 to 4.
constexpr int kCarriers[8] = {8, 8, 8, 8, 10, 14, 14, 15};

} // namespace

const FmAlgorithmLayout& fmAlgorithmLayout(int algorithm) { return kLayouts[algorithm & 7]; }

int fmAlgorithmCarriers(int algorithm) { return kCarriers[algorithm & 7]; }

} // namespace zr
