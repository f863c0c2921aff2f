// Feeds arbitrary drop data to the file list reader: every path it keeps must
// be absolute and free of zero bytes.

#include "detached/linux/uri_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& path : detached::parseUriList(text)) {
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            std::abort();
    }
    return 0;
}
