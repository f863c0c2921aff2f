// Feeds arbitrary bytes to the pointer file reader: a decoded image must
// have a size within the reader's limits, a pixel for each place and its
// hot spot inside it.

#include "detached/linux/cursor_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    detached::CursorImage image;
    if (!detached::decodeCursorFile(data, size, image))
        return 0;
    if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) || image.hotX < 0 || image.hotY < 0 ||
        image.hotX >= image.width || image.hotY >= image.height)
        std::abort();
    return 0;
}
