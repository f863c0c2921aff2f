/*
 * Compares interface ids and converts text between the plug-in's UTF-8 and the UTF-16 buffers of
 * VST 3.
 */
#include "zra/formats/vst3/vst3_interfaces.h"

#include "qk/string/utf16.h"
#include "qk/string/utf8.h"

#include <cstring>

namespace zra::vst3 {

// A null id matches nothing; otherwise all 16 bytes must agree.
bool sameUid(const void* a, const Uid& b) {
    return a && std::memcmp(a, b.bytes, 16) == 0;
}

void toString128(const char* text, String128 out) {
    // Texts that came through a fixed buffer may end inside a character.
    const int length = text ? qk::utf8::wholeLength(text, static_cast<int>(std::strlen(text))) : 0;
    qk::utf16::fromUtf8(text, length, out, 128);
}

// The size is capped before the cast, since a larger value would not fit an int.
void fromString128(const TChar* text, char* out, unsigned long size) {
    const int bytes = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    qk::utf16::toUtf8(text, 127, out, bytes);
}

void copyText(const char* text, char* out, unsigned long size) {
    qk::utf8::copyWhole(text, out, size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size));
}

} // namespace zra::vst3
