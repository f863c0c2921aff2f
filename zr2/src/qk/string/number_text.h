#pragma once

#include <cstddef>
#include <string_view>

// Numbers read from text and written to text the same way whatever the
// process's locale: always a decimal point, never a comma, never grouping.
// A host may have called setlocale(LC_ALL, "") with a locale whose decimal
// separator is a comma; strtod, atof, sscanf, std::stod, std::to_string of a
// float and the C library's printf family then read and write "0,5". Every
// number of a resource, a style sheet, a drawing, a preset or a value text
// goes through these functions (or through qk's printf family, which uses
// them) instead. None allocates, locks or touches errno, so the audio thread
// may call them.

namespace qk {

// An optional '-', an optional '.', then a decimal digit: the start of a
// number in resource and dimension texts. Reads at most three characters.
inline bool is_start_of_number(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
    }
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Reads the number at the start of `text` as strtod does in the C locale:
// leading white space, an optional '+' or '-', then decimal digits with an
// optional '.' and exponent, a hexadecimal number after "0x", or "inf",
// "infinity", "nan" in any case. Returns the characters used, white space
// included, and sets `out`; returns 0 and sets `out` to 0 when the text does
// not start with a number. A value beyond the type's range reads as an
// infinity, one too small for it as zero, both with their sign.
size_t readNumber(std::string_view text, double& out);
size_t readNumber(std::string_view text, float& out);

// True when the whole of `text` is one number by readNumber, with at most
// white space around it.
bool parseNumber(std::string_view text, double& out);
bool parseNumber(std::string_view text, float& out);

// Drop-ins for strtod, strtof and atof over a NUL-terminated text: `end`,
// when given, receives the first character not read (`text` itself when no
// number was read).
double textToDouble(const char* text, char** end = nullptr);
float textToFloat(const char* text, char** end = nullptr);

// How one floating-point value is written: printf's conversion and flags.
struct NumberFormat {
    char conversion = 'g';  // f F e E g G a A
    int precision = -1;     // below 0: the conversion's default (6; exact for a and A)
    int width = 0;          // padded with spaces on the left, or by the flags
    bool leftAlign = false; // printf's '-'
    bool plusSign = false;  // printf's '+'
    bool spaceSign = false; // printf's ' '
    bool alternate = false; // printf's '#'
    bool zeroPad = false;   // printf's '0'
};

// Writes `value` exactly as snprintf(buffer, size, "%<flags><width>.<precision><conversion>", value)
// does in the C locale. Returns the length of the whole text, which is size
// or more when the text was cut; the text is NUL-terminated when size > 0.
// Returns -1 for a conversion that is not a floating-point one.
int writeNumber(char* buffer, size_t size, double value, const NumberFormat& format);

// The same as "%.<precision><conversion>" (precision below 0 for the default).
int writeNumber(char* buffer, size_t size, double value, char conversion = 'g', int precision = -1);

// The shortest text that reads back through readNumber as the same value:
// "0.1", "100", "1e+100", "-inf", "nan". `buffer` needs 32 bytes for any
// double; returns the length written (no terminator), or 0 when it did not fit.
size_t writeShortest(char* buffer, size_t size, double value);
size_t writeShortest(char* buffer, size_t size, float value);

} // namespace qk
