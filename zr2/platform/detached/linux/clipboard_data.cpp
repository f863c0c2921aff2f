/*
 * Turns the bytes another client sends into bounded, valid UTF-8: a receiver gathers pieces up to
 * a limit, and free functions convert and trim them. A cut text has to pass completeUtf8Prefix
 * before selectionTextToUtf8, which answers empty if even one character is broken.
 */
#include "detached/linux/clipboard_data.h"

#include "qk/string/utf8.h"

#include <algorithm>

namespace detached {

bool isValidUtf8(std::string_view bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        if (qk::utf8::decode(p, end) == qk::utf8::kInvalid)
            return false;
    }
    return true;
}

size_t completeUtf8Prefix(std::string_view bytes) {
    // A character takes at most four bytes: the last lead byte within them
    // starts the only character that may be cut.
    const size_t size = bytes.size();
    for (size_t back = 1; back <= std::min<size_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        // Bytes E2 82 at the end: at back 2 the lead E2 wants three bytes, so both are dropped.
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

std::string selectionTextToUtf8(std::string_view bytes, SelectionEncoding encoding) {
    if (encoding == SelectionEncoding::Utf8)
        return isValidUtf8(bytes) ? std::string(bytes) : std::string();
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        char encoded[4];
        // A Latin-1 byte is its own code point: E9 becomes C3 A9.
        int count = qk::utf8::encode(static_cast<unsigned char>(c), encoded);
        text.append(encoded, size_t(count));
    }
    return text;
}

bool IncrReceiver::add(const void* bytes, size_t size) {
    if (cut || finished || size == 0)
        return !cut;
    // Cannot wrap, as data never outgrows limitBytes. Filling the room exactly is no cut.
    const size_t room = limitBytes - data.size();
    data.append(static_cast<const char*>(bytes), std::min(size, room));
    cut = size > room;
    return !cut;
}

bool IncrReceiver::append(const void* bytes, size_t size) {
    if (size == 0 && !cut)
        finished = true;
    return add(bytes, size);
}

} // namespace detached
