#pragma once

#include <cstdint>

// A read-only JSON reader that builds no tree and copies nothing: a value is
// its kind and the span of source text it occupies, and members, elements,
// numbers and strings are found or converted on demand by scanning that
// span. The caller keeps the text alive and unchanged while it uses values
// taken from it. Malformed input yields values of kind none or ends a walk
// early; nothing reads at or beyond the end of the text.
//
// Threads: every function only reads the text and the values passed in, so
// all may be called from any thread.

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

    // Iterate over an array; each returns true when it stored a value of a
    // kind other than none.
    static bool firstElement(const JsonValue& array, JsonValue& out);
    static bool nextElement(const JsonValue& array, JsonValue& current);

    // Kind none past the end; a negative index gives the first element.
    static JsonValue element(const JsonValue& array, int index);

    // Members of an object or elements of an array; 0 for other kinds.
    static int count(const JsonValue& value);

    static double toNumber(const JsonValue& value, double fallback);
    // A boolean's value, or a number compared unequal to 0; else fallback.
    static bool toBool(const JsonValue& value, bool fallback);
    // Compares the raw content, without unescaping.
    static bool stringEquals(const JsonValue& value, const char* text);

    // Decodes a string into buffer as UTF-8 with a terminating zero; returns
    // the bytes written before the terminator, or -1 when size is 0 or less,
    // the value is not a string or the text does not fit.
    static int toString(const JsonValue& value, char* buffer, int size);

    // Read up to max numbers from a flat array; return how many were stored.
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
