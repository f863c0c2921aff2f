#pragma once

#include <cstdint>

// JSON access without a parse tree. A JsonValue is a kind plus a pointer
// range into the caller's text; lookups and conversions rescan that range
// each time they are asked. Keep the text alive and untouched for as long as
// values point into it. Bad input gives kNone values or stops iteration;
// every scan is bounded by the text's end pointer.
//
// Threads: read-only throughout, safe from any thread.

namespace qk {

struct JsonValue {
    enum Kind : uint8_t { kNone = 0, kNull = 1, kBool = 2, kNumber = 3, kString = 4, kArray = 5, kObject = 6 };

    uint8_t kind = kNone;
    // A string spans its raw content between the quotes (escapes left as
    // they are); an array or object from its opening bracket to just past
    // the closing one; a scalar its token.
    const char* begin = nullptr;
    const char* end = nullptr;
};

// 10^0 to 10^22, every one exact in a double.
extern const double kPow10[23];

class Json {
public:
    // Recognises the value that starts after leading whitespace; the rest of
    // the text is not examined.
    static JsonValue parse(const char* text, unsigned long length);

    // The first member whose raw key equals name; kind none otherwise.
    static JsonValue member(const JsonValue& object, const char* name);

    // Array iteration: false once there is no further element (or it did
    // not parse); true means `out`/`current` now holds a real value.
    static bool firstElement(const JsonValue& array, JsonValue& out);
    static bool nextElement(const JsonValue& array, JsonValue& current);

    // Kind none past the end; a negative index gives the first element.
    static JsonValue element(const JsonValue& array, int index);

    // Entry count of an object or array, 0 for scalars and kNone.
    static int count(const JsonValue& value);

    static double toNumber(const JsonValue& value, double fallback);
    // A boolean's value, or a number compared unequal to 0; else fallback.
    static bool toBool(const JsonValue& value, bool fallback);
    // Compares the raw content, without unescaping.
    static bool stringEquals(const JsonValue& value, const char* text);

    // Unescapes a string value into `buffer` (UTF-8, NUL-terminated).
    // Result: length without the NUL, or -1 for a non-string, size <= 0 or
    // a buffer too small.
    static int toString(const JsonValue& value, char* buffer, int size);

    // Fill `out` from an array of plain numbers, stopping after max entries;
    // the result is the count written.
    static unsigned long readFloats(const JsonValue& array, float* out, unsigned long max);
    static unsigned long readInts(const JsonValue& array, int* out, unsigned long max);
};

// Recognises one value at position; nothing at or past end is read.
JsonValue parseAt(const char* position, const char* end);
// The end of the value at position (after skipping whitespace).
const char* skipValue(const char* position, const char* end);
// Converts as much of the text as reads as a number; 0 for no digits.
double parseNumberSpan(const char* begin, const char* end);
// Four hexadecimal digits; false when fewer remain or one is not hex.
bool readHex4(const char* position, const char* end, unsigned int& out);

} // namespace qk
