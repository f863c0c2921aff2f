#include "detached/linux/clipboard_data.h"

#include "qk/string/utf8.h"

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

std::string selectionTextToUtf8(std::string_view bytes, SelectionEncoding encoding) {
    if (encoding == SelectionEncoding::Utf8)
        return isValidUtf8(bytes) ? std::string(bytes) : std::string();
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        char encoded[4];
        int count = qk::utf8::encode(static_cast<unsigned char>(c), encoded);
        text.append(encoded, size_t(count));
    }
    return text;
}

bool IncrReceiver::append(const void* bytes, size_t size) {
    if (failed || finished)
        return !failed;
    if (size == 0) {
        finished = true;
        return true;
    }
    if (size > limitBytes - data.size()) {
        failed = true;
        data = std::string();
        return false;
    }
    data.append(static_cast<const char*>(bytes), size);
    return true;
}

} // namespace detached
