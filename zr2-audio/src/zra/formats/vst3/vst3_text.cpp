#include "zra/formats/vst3/vst3_interfaces.h"

#include <cstring>

namespace zra::vst3 {

bool sameUid(const void* a, const Uid& b) {
    return a && std::memcmp(a, b.bytes, 16) == 0;
}

void toString128(const char* text, String128 out) {
    unsigned n = 0;
    if (text)
        for (; n < 127 && text[n]; ++n)
            out[n] = static_cast<TChar>(static_cast<unsigned char>(text[n]));
    out[n] = 0;
}

void fromString128(const TChar* text, char* out, unsigned long size) {
    if (size == 0) return;
    unsigned long n = 0;
    const unsigned long limit = size - 1 < 127 ? size - 1 : 127;
    if (text)
        for (; n < limit && text[n]; ++n)
            out[n] = static_cast<char>(text[n] & 0xFF);
    out[n] = 0;
}

void copyText(const char* text, char* out, unsigned long size) {
    if (size == 0) return;
    unsigned long n = 0;
    if (text)
        for (; n + 1 < size && text[n]; ++n)
            out[n] = text[n];
    out[n] = 0;
}

} // namespace zra::vst3
