// Feeds arbitrary bytes to the UTF-8 stepping functions and the string types'
// code-point operations, checking the invariants callers rely on.

#include "qk/string/utf8.h"

#include "qk/string/immutable_string.h"
#include "qk/string/mutable_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The raw bytes are first walked by the decoder and by the forward and backward steppers, whose
// progress and character counts are checked. The same bytes then become an immutable and a mutable
// string, whose index, case and trim results must agree with each other. No state is kept between
// inputs, and a broken rule aborts.
void check(bool condition) {
    if (!condition) std::abort();
}

void checkDecoding(char const* text, int length) {
    char const* p = text;
    char const* const end = text + length;
    int characters = 0;
    while (p < end) {
        char const* before = p;
        unsigned int const cp = qk::utf8::decode(p, end);
        long const consumed = p - before;
        // Nothing was consumed, so the loop must step over one byte itself or it would never end.
        // That byte still counts as one character.
        if (cp == qk::utf8::kInvalid && consumed == 0) {
            ++p;
        } else {
            check(consumed >= 1 && consumed <= 4);
            check(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF));
            // What decodes must be the shortest form: re-encoding gives the
            // same bytes.
            char encoded[4];
            int const n = qk::utf8::encode(cp, encoded);
            check(n == consumed && std::memcmp(encoded, before, n) == 0);
        }
        ++characters;
    }
    // Each step must move the position, or these loops would not finish, and must not pass the end
    // of the text.
    for (int pos = 0; pos < length;) {
        int const before = pos;
        qk::utf8::decodeNext(text, &pos, length);
        check(pos > before && pos <= length);
    }
    for (int pos = 0; pos < length;) {
        int const before = pos;
        qk::utf8::moveInc(text, &pos, length);
        check(pos > before && pos <= length && pos - before <= 4);
    }
    for (int pos = length; pos > 0;) {
        int const before = pos;
        qk::utf8::moveDec(text, &pos);
        check(pos < before && pos >= 0 && before - pos <= 4);
    }
    int const counted = qk::utf8::countCharacters(text, length);
    check(counted >= 0 && counted <= characters);
    // The count may fall below the decoder's tally only if the text holds a zero byte.
    if (!std::memchr(text, 0, static_cast<size_t>(length))) check(counted == characters);
}

void checkStrings(std::string_view bytes) {
    qk::ImmutableString const s(bytes);
    size_t const count = s.lengthUtf8();
    check(count <= bytes.size());
    // Asks past the last character on purpose: with a count of 2 it tries 0 to 3. An index without
    // a character may give npos; 64 bounds the work.
    for (size_t i = 0; i <= count + 1 && i < 64; ++i) {
        size_t const offset = s.utf8ToByteIndex(i);
        if (offset == qk::ImmutableString::npos) continue;
        check(offset < bytes.size());
        check(s.byteToUtf8Index(offset) == i);
    }
    check(s.toUpperUtf8().size() == bytes.size());
    check(s.toTitleCaseUtf8().size() == bytes.size());
    qk::ImmutableString lower = s;
    lower.toLowerUtf8InPlace();
    // lower began as a copy of s, so changing it in place must leave s as it was.
    check(lower.size() == bytes.size() && s.view() == bytes);
    check(s.substrUtf8(1, 3).size() <= bytes.size());

    qk::MutableString m(bytes);
    m.toUpperUtf8InPlace();
    check(m.view() == s.toUpperUtf8().view());
    m.trimInPlace();
    check(m.view() == s.toUpperUtf8().trim().view());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 1 << 16) return 0;
    auto const* text = reinterpret_cast<char const*>(data);
    checkDecoding(text, static_cast<int>(size));
    checkStrings({text, size});
    return 0;
}
