// Feeds arbitrary chunks of an incremental clipboard transfer and arbitrary
// selection text: the transfer never holds more than its limit, and decoded
// text is always valid UTF-8.

#include "detached/linux/clipboard_data.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = 4096;
    detached::IncrReceiver receiver(kLimit);
    // Each chunk: one length byte, then that many bytes (fewer at the end).
    size_t at = 0;
    while (at < size && !receiver.isFinished() && !receiver.hasFailed()) {
        size_t wanted = data[at] * 17u;
        ++at;
        size_t length = std::min(wanted, size - at);
        receiver.append(data + at, length);
        at += length;
    }
    std::string collected = receiver.take();
    if (collected.size() > kLimit || (receiver.hasFailed() && !collected.empty()))
        std::abort();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto encoding : {detached::SelectionEncoding::Utf8, detached::SelectionEncoding::Latin1})
        if (!detached::isValidUtf8(detached::selectionTextToUtf8(text, encoding)))
            std::abort();
    return 0;
}
