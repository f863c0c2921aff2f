#include "zr/resource/parser/parser.h"

#include "qk/string/utf8.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/parser_stream.h"
#include "zr/resource/parser/parser_target.h"

#include <cstring>

namespace zr {

namespace {

constexpr int kChunkSize = 1024;

char* skipBlanks(char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The single-letter escapes and the bytes they stand for.
char controlEscape(char c) {
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return 0;
    }
}

} // namespace

bool Parser::isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int Parser::parseHex(char*& cursor, int count) {
    int value = 0;
    for (int i = 0; i < count && isHex(*cursor); ++i, ++cursor)
        value = value * 16 + hexDigit(*cursor);
    return value;
}

void Parser::unescapeString(char* text) {
    char* read = text;
    char* write = text;
    while (*read != 0) {
        if (*read != '\\') {
            *write++ = *read++;
            continue;
        }
        char next = read[1];
        if (next == '"' || next == '\'' || next == '\\') {
            *write++ = next;
            read += 2;
        } else if (next == '0') {
            *write++ = 0;
            read += 2;
        } else if (char control = controlEscape(next)) {
            *write++ = control;
            read += 2;
        } else if (next == 'x' || next == 'u') {
            // The escape is never shorter than its UTF-8 form, so writing in
            // place cannot overtake the reading.
            read += 2;
            char* digits = read;
            int codePoint = parseHex(read, next == 'x' ? 2 : 4);
            if (read != digits) write += qk::utf8::encode(unsigned(codePoint), write);
        } else {
            *write++ = '\\';
            ++read;
        }
    }
    *write = 0;
}

bool Parser::isStartOfColor(const char* text) {
    if (*text != '#') return false;
    int digits = 0;
    while (isHex(text[1 + digits]))
        ++digits;
    return digits == 3 || digits == 4 || digits == 6 || digits == 8;
}

bool Parser::isStartOfReference(const char* text) {
    if (*text != '@') return false;
    for (const char* p = text + 1; *p != 0 && *p != ' '; ++p) {
        if (*p == ':') return false;
    }
    return true;
}

bool Parser::isSpaceOrComment(char*& cursor) {
    cursor = skipBlanks(cursor);
    return *cursor == 0 || *cursor == '#';
}

bool Parser::isPendingMultiline(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    return text[0] == '\\' && text[1] == 0;
}

bool Parser::isEndQuote(const char* begin, const char* at, char quote) {
    if (*at != quote) return false;
    int backslashes = 0;
    for (const char* p = at; p > begin && p[-1] == '\\'; --p)
        ++backslashes;
    return backslashes % 2 == 0;
}

int Parser::read(ParserStream* stream, ParserTarget* targetIn) {
    target = targetIn;
    currentIndent = 0;
    lineNumber = 1;
    pendingMultiline = false;
    compactPending = 0;
    multilineValue.setAppendPos(0);

    qk::TempBuffer chunk;
    qk::TempBuffer line;
    if (!chunk.reserve(kChunkSize) || !line.reserve(kChunkSize)) return 1;

    int streamOffset = 0; // offset of the chunk's first byte
    lineOffset = 0;
    for (;;) {
        int size = stream->getMoreData(chunk.getData(), kChunkSize);
        if (size <= 0) break;
        const char* data = chunk.getData();
        int start = 0;
        if (streamOffset == 0 && size >= 4 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
            start = 3;
            lineOffset = 3;
        }
        for (int i = start; i < size; ++i) {
            if (data[i] != '\n') continue;
            if (!line.append(data + start, i - start)) return 1;
            int length = line.getAppendPos();
            if (length > 0 && line.getData()[length - 1] == '\r') --length;
            line.setAppendPos(length);
            if (!line.append("", 1)) return 1;
            onLine(line.getData());
            ++lineNumber;
            line.setAppendPos(0);
            start = i + 1;
            lineOffset = streamOffset + start;
        }
        if (!line.append(data + start, size - start)) return 1;
        streamOffset += size;
    }
    if (line.getAppendPos() > 0) {
        if (!line.append("", 1)) return 1;
        onLine(line.getData());
        ++lineNumber;
    }
    return 0;
}

ParserPosition Parser::linePosition() const {
    ParserPosition position;
    position.line = lineNumber;
    position.lineOffset = lineOffset;
    position.nameOffset = lineOffset;
    position.valueOffset = lineOffset;
    return position;
}

void Parser::onLine(char* text) {
    currentLine = text;
    char* p = skipBlanks(text);
    if (*p == 0) return;
    if (*p == '#') {
        target->onComment(linePosition(), std::string_view(p + 1));
        return;
    }
    if (pendingMultiline) {
        onMultiline(p);
        return;
    }

    int depth = 0;
    while (text[depth] == '\t')
        ++depth;
    if (depth - currentIndent >= 2) {
        target->onError(linePosition(), "Indentation error. (Line skipped)");
        return;
    }
    if (depth >= kMaxDepth) {
        target->onError(linePosition(), "Nesting too deep. (Line skipped)");
        return;
    }
    if (depth == currentIndent + 1) {
        target->enter();
    } else {
        for (int level = currentIndent; level > depth; --level)
            target->leave();
    }
    currentIndent = depth;

    char* name = text + depth;
    char* nameEnd = name;
    while (*nameEnd != 0 && *nameEnd != ' ' && *nameEnd != '\t')
        ++nameEnd;
    char* valueText = skipBlanks(nameEnd);

    ParserPosition position = linePosition();
    position.nameOffset = offsetOf(name);
    position.nameLength = int(nameEnd - name);
    std::string_view nameView(name, size_t(nameEnd - name));
    ZRValue value;

    if (!nameView.empty() && nameView.back() == ':') {
        nameView.remove_suffix(1);
        --position.nameLength;
        position.valueOffset = offsetOf(valueText);
        char first = *valueText;
        bool startsValue = first == '"' || first == '\'' || first == '[' ||
                           is_start_of_number(std::string_view(valueText, strnlen(valueText, 3))) ||
                           isStartOfColor(valueText) || isStartOfReference(valueText);
        if (!startsValue) {
            target->onToken(position, nameView, value);
            onCompactLine(valueText);
            return;
        }
        char* cursor = valueText;
        consumeValue(cursor, value);
        position.valueLength = int(cursor - valueText);
        position.hasColonValue = true;
        if (pendingMultiline) {
            holdBack(position, nameView);
            return;
        }
        target->onToken(position, nameView, value);
        onCompactLine(cursor);
        return;
    }

    if (*valueText == 0) {
        position.valueOffset = offsetOf(nameEnd);
        target->onToken(position, nameView, value);
        return;
    }
    position.valueOffset = offsetOf(valueText);
    position.valueLength = int(std::strlen(valueText));
    unescapeString(valueText);
    value.setFromStringAuto(qk::ImmutableString(std::string_view(valueText)));
    target->onToken(position, nameView, value);
}

void Parser::holdBack(const ParserPosition& position, std::string_view name) {
    pendingName.assignFromView(name);
    pendingPosition = position;
}

void Parser::consumeValue(char*& cursor, ZRValue& value) {
    bool wasPending = pendingMultiline;
    char first = *cursor;
    if (first == '"' || first == '\'') {
        char* begin = cursor + 1;
        char* end = begin;
        while (*end != 0 && !isEndQuote(begin, end, first))
            ++end;
        if (*end != 0) {
            *end = 0;
            cursor = skipBlanks(end + 1);
            if (*cursor == ',') ++cursor;
        } else {
            cursor = end;
        }
        unescapeString(begin);
        value.setString(qk::ImmutableString(std::string_view(begin)));
    } else {
        char* begin = cursor;
        char* end = begin;
        while (*end != 0 && *end != ',')
            ++end;
        cursor = end;
        if (*end == ',') {
            *end = 0;
            ++cursor;
        }
        unescapeString(begin);
        value.setFromStringAuto(qk::ImmutableString(std::string_view(begin)));
    }
    pendingMultiline = isPendingMultiline(cursor);
    if (wasPending || pendingMultiline) {
        qk::ImmutableString piece = value.getString();
        if (!multilineValue.appendString(piece.view())) pendingMultiline = false;
    }
}

void Parser::onCompactLine(char* text) {
    target->enter();
    char* p = text;
    for (;;) {
        p = skipBlanks(p);
        char* colon = *p != 0 ? std::strchr(p, ':') : nullptr;
        if (colon == nullptr) break;
        ParserPosition position = linePosition();
        position.nameOffset = offsetOf(p);
        position.nameLength = int(colon - p);
        std::string_view key(p, size_t(colon - p));
        char* valueText = skipBlanks(colon + 1);
        char* cursor = valueText;
        ZRValue value;
        consumeValue(cursor, value);
        position.valueOffset = offsetOf(valueText);
        position.valueLength = int(cursor - valueText);
        if (*cursor == ' ' || *cursor == '\t') --position.valueLength;
        position.hasColonValue = true;
        if (pendingMultiline) {
            holdBack(position, key);
            compactPending = 1;
            return;
        }
        target->onToken(position, key, value);
        p = cursor;
    }
    target->leave();
}

void Parser::onMultiline(char* text) {
    char* cursor = text;
    ZRValue piece;
    consumeValue(cursor, piece);
    if (pendingMultiline) return;

    ZRValue value;
    value.setString(qk::ImmutableString(multilineValue.view()));
    ParserPosition position = pendingPosition;
    position.line = lineNumber;
    position.valueLength = offsetOf(cursor) - position.valueOffset;
    target->onToken(position, pendingName.view(), value);
    if (compactPending != 0) target->leave();
    multilineValue.setAppendPos(0);
    compactPending = 0;
}

} // namespace zr
