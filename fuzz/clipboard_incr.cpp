// Feeds arbitrary chunks of an incremental selection transfer, as the
// selection reader collects them, and arbitrary selection text: the
// transfer never keeps more than its limit, what it keeps is the start of
// what was sent, it is cut exactly when more than the limit came and ends
// only on an empty chunk; decoded text is always valid UTF-8, and a text
// kept up to a bound loses at most the one character cut at its end.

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
    std::string sent;
    bool sawEnd = false;
    // Each chunk: one length byte, then that many bytes (fewer at the end).
    size_t at = 0;
    while (at < size && !receiver.isFinished() && !receiver.isCut()) {
        size_t wanted = data[at] * 17u;
        ++at;
        size_t length = std::min(wanted, size - at);
        receiver.append(data + at, length);
        sent.append(reinterpret_cast<const char*>(data + at), length);
        sawEnd |= length == 0;
        at += length;
    }
    if (receiver.isFinished() != (sawEnd && !receiver.isCut()))
        std::abort();
    if (receiver.isCut() != (sent.size() > kLimit))
        std::abort();
    std::string collected = receiver.take();
    if (collected.size() > kLimit || sent.compare(0, collected.size(), collected) != 0)
        std::abort();
    if (!receiver.isCut() && collected.size() != sent.size())
        std::abort();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto encoding : {detached::SelectionEncoding::Utf8, detached::SelectionEncoding::Latin1})
        if (!detached::isValidUtf8(detached::selectionTextToUtf8(text, encoding)))
            std::abort();
    // A valid text cut anywhere keeps every whole character before the cut.
    if (detached::isValidUtf8(text)) {
        const std::string_view kept = text.substr(0, size / 2);
        const size_t whole = detached::completeUtf8Prefix(kept);
        if (!detached::isValidUtf8(kept.substr(0, whole)) || kept.size() - whole > 3)
            std::abort();
    }
    return 0;
}
