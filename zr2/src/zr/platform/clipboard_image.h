#pragma once

#include <cstdint>
#include <vector>

namespace zr {

// An image on the system clipboard, as the PNG file another program (or
// this one) offered; empty when the clipboard holds no image.
struct ClipboardImage {
    std::vector<uint8_t> png;

    bool empty() const { return png.empty(); }
};

} // namespace zr
