#pragma once

#include "qk/memory/temp_buffer.h"
#include "qk/string/immutable_string.h"
#include "zr/resource/parser/parser_position.h"

namespace zr {

class ParserStream;
class ParserTarget;
class ZRValue;

// Reader of the tab-indented resource text. It turns a byte stream into
// events (tokens, comments, errors, one level in, one level out) for a
// target and builds nothing itself. One parser serves one read.
//
// Shapes of a line, by what follows its name:
//   name value text       the rest of the line, unescaped and typed
//   name: 'quoted', k: 1  one value, then key: value pairs as children
//   name: bare words      no value; key: value pairs as children
// A quoted value followed by a lone backslash continues on the next line.
class Parser {
public:
    // Lines nested deeper than this are dropped with an error, so that every
    // tree built from text stays shallow enough to walk recursively.
    static constexpr int kMaxDepth = 256;

    Parser() = default;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // 0 when the whole stream was read, 1 when a buffer could not grow.
    // Malformed text is never a failure: it is reported or absorbed.
    int read(ParserStream* stream, ParserTarget* target);

    static bool isHex(char c);
    // At most count hex digits; the cursor moves past each one read.
    static int parseHex(char*& cursor, int count);
    // Decodes backslash escapes in place.
    static void unescapeString(char* text);
    static bool isWhiteSpace(const char* c) { return *c == ' ' || *c == '\t'; }
    // '#' and a run of exactly 3, 4, 6 or 8 hex digits.
    static bool isStartOfColor(const char* text);
    // '@' and no ':' before the next space or the end.
    static bool isStartOfReference(const char* text);
    // Skips blanks; true at the end of the text or at a '#'.
    static bool isSpaceOrComment(char*& cursor);
    // Only blanks, then a backslash that ends the text.
    static bool isPendingMultiline(const char* text);
    // The quote at `at` is not escaped by an odd run of backslashes.
    static bool isEndQuote(const char* begin, const char* at, char quote);

private:
    void onLine(char* line);
    void onMultiline(char* text);
    void onCompactLine(char* text);
    // Reads one value at the cursor into value and moves the cursor behind it.
    void consumeValue(char*& cursor, ZRValue& value);
    void holdBack(const ParserPosition& position, std::string_view name);
    ParserPosition linePosition() const;
    int offsetOf(const char* at) const { return lineOffset + int(at - currentLine); }

    qk::ImmutableString pendingName;
    qk::TempBuffer multilineValue;
    int currentIndent = 0;
    int lineNumber = 0;
    int compactPending = 0;
    int lineOffset = 0;
    char* currentLine = nullptr;
    bool pendingMultiline = false;
    ParserPosition pendingPosition;
    ParserTarget* target = nullptr;
};

} // namespace zr
