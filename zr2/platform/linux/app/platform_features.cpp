#include "app/framework_main.h"

namespace zr {

uint32_t platformFeaturesFromNative(uint32_t native) {
    // Native bit -> framework bit; bits not listed have no meaning above.
    static constexpr struct {
        uint8_t from, to;
    } kMoves[] = {{0, 0}, {1, 2},  {2, 3}, {3, 4},  {4, 12},  {5, 5},   {6, 6},
                  {7, 7}, {8, 11}, {9, 8}, {10, 9}, {11, 10}, {14, 13}, {15, 14}};
    uint32_t features = 0;
    for (const auto& move : kMoves)
        if (native & (1u << move.from)) features |= 1u << move.to;
    return features;
}

} // namespace zr
