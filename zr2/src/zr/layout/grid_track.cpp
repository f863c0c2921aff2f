/*
 * Reads grid track lists and area templates from text with small helpers that share one moving
 * cursor. takeWord, takeChar and readNumber move it only on a match, so a caller can try one form
 * after another at the same place. parseGridTrackList hands repeat groups to parseRepeat and
 * single items to parseSingleTrack, which chooses between fit-content, minmax and a plain size.
 * parseGridTemplateAreas first splits its text into rows of names, then merges equal names into
 * rectangles in a second pass.
 */
#include "zr/layout/grid_track.h"

#include "qk/string/number_text.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace zr {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Carriage return ends blanks but not words.
bool isDelimiter(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '(' || c == ')' || c == ',';
}

void skipBlanks(const char*& c) {
    while (isBlank(*c))
        ++c;
}

// Consumes `word` when it stands at `c` and a delimiter follows it.
bool takeWord(const char*& c, const char* word) {
    // The delimiter test keeps "auto" from matching the front of a longer word. c[n] is readable
    // because n characters have matched by then, so at worst it is the terminator.
    size_t n = std::strlen(word);
    if (std::strncmp(c, word, n) != 0 || !isDelimiter(c[n]))
        return false;
    c += n;
    return true;
}

bool takeChar(const char*& c, char want) {
    if (*c != want)
        return false;
    ++c;
    return true;
}

bool readNumber(const char*& c, float& out) {
    char* end = nullptr;
    out = qk::textToFloat(c, &end);
    if (end == c)
        return false;
    c = end;
    return true;
}

bool parseSingleTrackSize(const char*& cursor, GridTrackSize& out) {
    // Works on a copy, so a failed read leaves the caller's cursor where it was.
    const char* c = cursor;
    skipBlanks(c);
    static constexpr std::pair<const char*, GridTrackKind> keywords[] = {
        {"auto", GridTrackKind::Auto},
        {"min-content", GridTrackKind::MinContent},
        {"max-content", GridTrackKind::MaxContent},
    };
    for (const auto& [word, kind] : keywords) {
        if (takeWord(c, word)) {
            out = {kind, 0.0f};
            cursor = c;
            return true;
        }
    }
    float number = 0.0f;
    if (!readNumber(c, number))
        return false;
    // Blanks may stand between number and unit: "2 fr" reads as one flexible track.
    skipBlanks(c);
    // Without a known unit the number is a length and whatever follows is
    // left for the caller to meet as the next item.
    if (takeWord(c, "fr"))
        out = {GridTrackKind::Fraction, number};
    else {
        takeWord(c, "px");
        out = {GridTrackKind::Length, number};
    }
    cursor = c;
    return true;
}

// Can move the cursor and still fail, as parseMinMax can; parseSingleTrack passes its own copy to
// both and keeps it only on success.
bool parseFitContent(const char*& c, GridTrackMinMax& out) {
    skipBlanks(c);
    float limit = 0.0f;
    if (!takeChar(c, '(') || !readNumber(c, limit))
        return false;
    skipBlanks(c);
    takeWord(c, "px");
    skipBlanks(c);
    if (!takeChar(c, ')'))
        return false;
    out.min = out.max = {GridTrackKind::FitContent, limit};
    return true;
}

bool parseMinMax(const char*& c, GridTrackMinMax& out) {
    skipBlanks(c);
    if (!takeChar(c, '(') || !parseSingleTrackSize(c, out.min))
        return false;
    skipBlanks(c);
    // The comma is optional, so "minmax(50px 1fr)" reads like the form with one.
    takeChar(c, ',');
    if (!parseSingleTrackSize(c, out.max))
        return false;
    skipBlanks(c);
    return takeChar(c, ')');
}

bool parseSingleTrack(const char*& cursor, GridTrackMinMax& out) {
    const char* c = cursor;
    skipBlanks(c);
    bool ok;
    if (takeWord(c, "fit-content"))
        ok = parseFitContent(c, out);
    else if (takeWord(c, "minmax"))
        ok = parseMinMax(c, out);
    else {
        ok = parseSingleTrackSize(c, out.min);
        out.max = out.min;
    }
    if (ok)
        cursor = c;
    return ok;
}

// Reads "(count, tracks...)" after the repeat keyword and appends the copies.
bool parseRepeat(const char*& c, GridTrackList& out) {
    skipBlanks(c);
    if (!takeChar(c, '('))
        return false;
    char* end = nullptr;
    long count = std::strtol(c, &end, 10);
    // A count outside 1 to 127 fails the whole list, so repeat(0, auto) is an error and not an
    // empty group.
    if (end == c || count < 1 || count > 127)
        return false;
    c = end;
    skipBlanks(c);
    takeChar(c, ',');
    // Collected apart, so a repeat that fails halfway adds nothing to `out`.
    GridTrackList body;
    // Text that ends before the closing parenthesis fails; an empty body, as in "repeat(3,)",
    // passes and appends nothing.
    while (*c != ')') {
        GridTrackMinMax track;
        if (*c == '\0' || !parseSingleTrack(c, track))
            return false;
        body.push_back(track);
        skipBlanks(c);
    }
    ++c;
    for (long i = 0; i < count; ++i)
        out.append(body.begin(), body.end());
    return true;
}

} // namespace

bool parseGridTrackList(const char* text, GridTrackList& out) {
    out.clear();
    if (text == nullptr)
        return true;
    const char* c = text;
    for (;;) {
        skipBlanks(c);
        if (*c == '\0')
            return true;
        if (takeWord(c, "repeat")) {
            if (!parseRepeat(c, out))
                return false;
        } else if (*c == '[') {
            // Line names carry no meaning here.
            const char* close = std::strchr(c, ']');
            // An unclosed bracket swallows the rest of the text, and the list then ends with
            // success.
            c = close ? close + 1 : c + std::strlen(c);
        } else {
            GridTrackMinMax track;
            if (!parseSingleTrack(c, track))
                return false;
            out.push_back(track);
        }
    }
}

namespace {

using CellName = qk::SmallVector<qk::ImmutableString, 8>;

bool isQuote(char c) { return c == '"' || c == '\''; }

// Collects the names of one row; stops before a line feed that directly
// follows a name, before a slash or the end, or after a closing quote.
CellName readTemplateRow(const char*& c, bool quoted) {
    CellName row;
    for (;;) {
        // Has to come before skipBlanks, which would step over the line feed and join the next row
        // to this one.
        if (*c == '\0' || *c == '\n' || *c == '/')
            break;
        if (quoted && isQuote(*c)) {
            ++c;
            break;
        }
        skipBlanks(c);
        if (*c == '\0' || *c == '/')
            break;
        if (quoted && isQuote(*c)) {
            ++c;
            break;
        }
        const char* start = c;
        while (*c != '\0' && *c != '\t' && *c != '\n' && *c != ' ' && *c != '/' &&
               !(quoted && isQuote(*c)))
            ++c;
        if (c > start)
            row.push_back(qk::ImmutableString(start, static_cast<size_t>(c - start)));
    }
    return row;
}

GridNamedArea* findArea(GridAreaList& areas, const qk::ImmutableString& name) {
    for (auto& area : areas)
        if (area.name == name)
            return &area;
    return nullptr;
}

} // namespace

bool parseGridTemplateAreas(const char* text, GridAreaList& out, int& rowCount, int& columnCount) {
    out.clear();
    rowCount = 0;
    columnCount = 0;
    if (text == nullptr)
        return true;
    qk::SmallVector<CellName, 8> rows;
    const char* c = text;
    while (*c != '\0') {
        skipBlanks(c);
        bool quoted = isQuote(*c);
        if (quoted)
            ++c;
        CellName row = readTemplateRow(c, quoted);
        if (!row.empty()) {
            if (columnCount == 0)
                columnCount = static_cast<int>(row.size());
            rows.push_back(std::move(row));
        }
        skipBlanks(c);
        // readTemplateRow stops at a slash without consuming it; unless it is taken here, the loop
        // would stay on it forever.
        takeChar(c, '/');
    }
    rowCount = static_cast<int>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < rows[i].size(); ++j) {
            const qk::ImmutableString& cell = rows[i][j];
            if (cell == ".")
                continue;
            // Cell index i lies between 1-based lines i + 1 and i + 2: row 0, column 1 covers rows
            // 1 to 2 and columns 2 to 3.
            auto rowEnd = static_cast<uint8_t>(i + 2);
            auto columnEnd = static_cast<uint8_t>(j + 2);
            // Cells come row by row, so the first cell fixes the start lines and each later one
            // overwrites the end lines: "a a / a a" becomes rows 1 to 3, columns 1 to 3.
            if (GridNamedArea* area = findArea(out, cell)) {
                area->rowEnd = rowEnd;
                area->columnEnd = columnEnd;
            } else {
                out.push_back({cell, static_cast<uint8_t>(i + 1), rowEnd,
                               static_cast<uint8_t>(j + 1), columnEnd});
            }
        }
    }
    return true;
}

} // namespace zr
