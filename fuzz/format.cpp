// Drives the brace format parser and formatter with arbitrary formats and
// arguments. The leading bytes choose up to four arguments (kind and raw
// value), the rest is the format. Checks that the compile-time checker and
// the formatter agree, that measuring and writing give the same size, and
// that a bounded sink stores exactly the prefix of the full text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "qk/string/format.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

qk::FormatArg makeArg(uint8_t selector, const uint8_t* raw, std::string_view pool) {
    uint64_t bits = 0;
    memcpy(&bits, raw, sizeof bits);
    switch (selector % 10) {
    case 0: return qk::makeFormatArg(static_cast<int>(bits));
    case 1: return qk::makeFormatArg(static_cast<unsigned int>(bits));
    case 2: return qk::makeFormatArg(static_cast<long long>(bits));
    case 3: return qk::makeFormatArg(static_cast<unsigned long long>(bits));
    case 4: return qk::makeFormatArg(static_cast<char>(bits));
    case 5: return qk::makeFormatArg((bits & 1) != 0);
    case 6: {
        float f;
        memcpy(&f, raw, sizeof f);
        return qk::makeFormatArg(f);
    }
    case 7: {
        double d;
        memcpy(&d, raw, sizeof d);
        return qk::makeFormatArg(d);
    }
    default: {
        // A slice of the input as text, so that it holds any bytes at all.
        const size_t start = pool.empty() ? 0 : (bits % pool.size());
        const size_t length = pool.empty() ? 0 : ((bits >> 32) % (pool.size() - start + 1));
        return qk::makeFormatArg(pool.substr(start, length));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t argCount = data[0] % 5;
    const size_t header = 1 + argCount * 9;
    if (size < header) return 0;
    const std::string_view format(reinterpret_cast<const char*>(data + header), size - header);

    qk::FormatArg args[4];
    qk::FormatArgKind kinds[4];
    for (size_t i = 0; i < argCount; ++i) {
        args[i] = makeArg(data[1 + i * 9], data + 2 + i * 9, format);
        kinds[i] = args[i].kind;
    }

    const qk::FormatError checked = qk::checkFormat(format, kinds, argCount);
    qk::FormatSink measure(nullptr, 0);
    const qk::FormatError measured = qk::vformatTo(measure, format, args, argCount);
    // The formatter finds the checker's error, unless a value it reaches
    // first is refused; values are the only thing the checker cannot see.
    check(measured == checked || measured == qk::FormatError::ValueOutOfRange);
    if (measured != qk::FormatError::None) return 0;

    // Widths may ask for gigabytes; write in full only what is reasonable.
    const size_t full = measure.count();
    const size_t capacity = full < (1u << 20) ? full : (1u << 20);
    std::unique_ptr<char[]> text(new char[capacity + 1]);
    qk::FormatSink writer(text.get(), capacity);
    check(qk::vformatTo(writer, format, args, argCount) == qk::FormatError::None);
    check(writer.count() == full);

    char small[7];
    qk::FormatSink bounded(small, sizeof small);
    check(qk::vformatTo(bounded, format, args, argCount) == qk::FormatError::None);
    check(bounded.count() == full);
    const size_t prefix = full < sizeof small ? full : sizeof small;
    check(memcmp(small, text.get(), prefix) == 0);

    if (full < (1u << 16)) {
        const qk::ImmutableString s = qk::vformatImmutable(format, args, argCount);
        check(s.size() == full && memcmp(s.data(), text.get(), full) == 0);
    }
    return 0;
}
