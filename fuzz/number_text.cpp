// qk's number reader and printf family against the C library's own, in the
// C locale the fuzzer runs in. The first byte chooses what is compared:
//  0: the rest as a text read by readNumber, textToDouble and textToFloat
//     against strtod and strtof (value, sign and characters used);
//  1: a floating-point conversion built from the next bytes (flags, width,
//     precision, conversion, then the double's bits) against snprintf;
//  2: an integer, character or text conversion built the same way, with a
//     length modifier and '*' values, against snprintf; the forms this
//     family refuses ('L' on an integer, arguments by place) must give -1.
// Widths and precisions stay below 4096 so that one input runs quickly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk/string/format.h"
#include "qk/string/number_text.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Reads the input's bytes in order; zeros once they run out.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t next() { return at < size ? data[at++] : 0; }
    uint64_t next64() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value = value << 8 | next();
        return value;
    }
    int below4096() { return int((next() << 8 | next()) & 0xFFF); }
};

template <class Float>
bool sameValue(Float a, Float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

void compareReaders(const std::string& text) {
    char* end = nullptr;
    const double theirs = std::strtod(text.c_str(), &end);
    const size_t theirLength = size_t(end - text.c_str());
    double ours = 0;
    check(qk::readNumber(text, ours) == theirLength);
    check(sameValue(ours, theirs));
    char* ourEnd = nullptr;
    check(sameValue(qk::textToDouble(text.c_str(), &ourEnd), theirs) && ourEnd == end);

    const float theirFloat = std::strtof(text.c_str(), &end);
    float ourFloat = 0;
    check(qk::readNumber(text, ourFloat) == size_t(end - text.c_str()));
    check(sameValue(ourFloat, theirFloat));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <class... Args>
void compareWriters(const std::string& format, Args... args) {
    static char ours[16384], theirs[16384];
    const int ourLength = qk::snPrintf(ours, sizeof ours, format.c_str(), args...);
    const int theirLength = std::snprintf(theirs, sizeof theirs, format.c_str(), args...);
    check(ourLength == theirLength);
    check(ourLength < 0 || std::strcmp(ours, theirs) == 0);
}

template <class... Args>
void expectRefused(const std::string& format, Args... args) {
    char text[64];
    check(qk::snPrintf(text, sizeof text, format.c_str(), args...) == -1);
}
#pragma GCC diagnostic pop

std::string flagsFrom(uint8_t bits) {
    std::string flags;
    for (int i = 0; i < 6; ++i)
        if (bits & (1 << i)) flags += "-+ #0'"[i];
    return flags;
}

// A width or precision: none, digits, or '*' (its value then comes first
// among the arguments).
struct Field {
    std::string text;
    bool star = false;
    int value = 0;
};

Field fieldFrom(Bytes& in, bool precision) {
    Field f;
    const uint8_t kind = in.next() % 4;
    if (kind == 0) return f;
    f.value = in.below4096();
    if (kind == 3) {
        f.star = true;
        if (in.next() & 1) f.value = -f.value;
        f.text = "*";
    } else {
        f.text = std::to_string(f.value);
    }
    if (precision) f.text = "." + f.text;
    return f;
}

// The conversion's one argument, after any '*' values.
template <class Value>
void compareWith(const std::string& format, const Field& width, const Field& precision, Value value) {
    if (width.star && precision.star) compareWriters(format, width.value, precision.value, value);
    else if (width.star) compareWriters(format, width.value, value);
    else if (precision.star) compareWriters(format, precision.value, value);
    else compareWriters(format, value);
}

void compareFloat(Bytes& in) {
    const std::string flags = flagsFrom(in.next());
    const Field width = fieldFrom(in, false);
    const Field precision = fieldFrom(in, true);
    const char conversion = "fFeEgGaA"[in.next() % 8];
    const uint64_t bits = in.next64();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // glibc's alternate general form drops zeros it should keep when the
    // value rounds up into the next decade; qk keeps them.
    if ((conversion == 'g' || conversion == 'G') && flags.find('#') != std::string::npos) return;
    compareWith("%" + flags + width.text + precision.text + conversion, width, precision, value);
}

void compareInteger(Bytes& in) {
    const std::string flags = flagsFrom(in.next());
    const Field width = fieldFrom(in, false);
    const Field precision = fieldFrom(in, true);
    static const char* const kLengths[] = {"", "hh", "h", "l", "ll", "j", "z", "t", "q"};
    const std::string length = kLengths[in.next() % 9];
    const char conversion = "diuxXocs"[in.next() % 8];
    const uint64_t bits = in.next64();
    const std::string spec = flags + width.text + precision.text;
    const std::string format = "%" + spec + length + conversion;
    const uint8_t refused = in.next() % 8;
    if (refused == 1 && conversion != 'c' && conversion != 's')
        return expectRefused("%" + spec + "L" + conversion, bits);
    if (refused == 2) return expectRefused("%1$" + spec + length + conversion, bits);
    if (conversion == 's') {
        // Flags printf leaves undefined for a text are not compared.
        if (!length.empty() || flags.find_first_of("0#'") != std::string::npos) return;
        static const char kText[] = "Sawtooth 1.5 kHz";
        return compareWith(format, width, precision, kText);
    }
    if (conversion == 'c') {
        if (!length.empty() || flags.find_first_of("0#'") != std::string::npos) return;
        return compareWith(format, width, precision, int(bits & 0x7F));
    }
    if (length == "l") return compareWith(format, width, precision, long(bits));
    if (length == "ll" || length == "q") return compareWith(format, width, precision, (long long)bits);
    if (length == "j") return compareWith(format, width, precision, intmax_t(bits));
    if (length == "z") return compareWith(format, width, precision, size_t(bits));
    if (length == "t") return compareWith(format, width, precision, ptrdiff_t(bits));
    compareWith(format, width, precision, int(bits));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Bytes in{data + 1, size - 1};
    switch (data[0] % 3) {
    case 0: {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        compareReaders(text.substr(0, text.find('\0')));
        break;
    }
    case 1: compareFloat(in); break;
    default: compareInteger(in); break;
    }
    return 0;
}
