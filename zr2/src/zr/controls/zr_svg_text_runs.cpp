/*
 * Reads gradients and text runs straight from SVG text by searching for tags, without building a
 * tree. parseSvgGradients needs to run first, because fills are looked up in its list during
 * extraction and runs keep indexes into it. TextScan then goes from tag to tag: open groups supply
 * class names, open containers such as defs silence the text inside them, and a text element
 * yields one run or one for each tspan. Runs refer to the shared pool by offset and length, so the
 * pool may grow while they are collected.
 */
#include "zr/controls/zr_svg_text_runs.h"

#include "qk/string/cstring.h"
#include "qk/string/utf8.h"

#include <cfloat>
#include <cstddef>
#include <cstring>

namespace zr {

namespace {

constexpr int kReservedRuns = 32;
constexpr int kReservedPoolBytes = 512;
// The longest entity body "&...;" decoded, so a stray "&" costs a short look.
constexpr int kMaxEntityReach = 12;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isTagNameEnd(char c) { return isSpace(c) || c == '/' || c == '>'; }

const char* findByte(const char* p, const char* end, char c) {
    // A start at or past the end gives null, so callers may pass the position after a match
    // without testing it.
    if (p >= end) return nullptr;
    return static_cast<const char*>(std::memchr(p, c, size_t(end - p)));
}

const char* findText(const char* p, const char* end, std::string_view needle) {
    // needle must not be empty, as its first byte drives the search. A null p gives null, so a
    // failed search can be passed on.
    while (p != nullptr && end - p >= std::ptrdiff_t(needle.size())) {
        p = findByte(p, end, needle[0]);
        if (p == nullptr || end - p < std::ptrdiff_t(needle.size())) return nullptr;
        if (std::memcmp(p, needle.data(), needle.size()) == 0) return p;
        ++p;
    }
    return nullptr;
}

bool startsWith(const char* p, const char* end, std::string_view prefix) {
    return end - p >= std::ptrdiff_t(prefix.size()) && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// A tag ending "/>" has no body.
bool isSelfClosing(const char* tagStart, const char* gt) { return gt > tagStart && gt[-1] == '/'; }

uint32_t appendToPool(SvgTextPool& pool, std::string_view bytes) {
    const uint32_t offset = uint32_t(pool.size());
    pool.insert(pool.end(), bytes.begin(), bytes.end());
    return offset;
}

// Coordinates given in percent are fractions of the box, as in SVG.
float readCoordinate(std::string_view value, float fallback) {
    const float v = svgtext::parseFloat(value, fallback);
    if (value.data() == nullptr || value.find('%') == std::string_view::npos) return v;
    // parseFloat stops at the percent sign, so "25%" is read as 25 and becomes 0.25.
    return v * 0.01f;
}

// Opacity x 255 rounded, kept to its low 8 bits; the double is bounded first
// so a huge number cannot overflow the integer conversion.
uint8_t opacityToAlpha(float opacity) {
    double scaled = double(opacity) * 255.0 + 0.5;
    if (scaled > 1e9) scaled = 1e9;
    if (scaled < -1e9) scaled = -1e9;
    return uint8_t(int64_t(scaled) & 0xFF);
}

void readStop(const char* start, const char* end, SvgGradient& g) {
    // The slot is counted as soon as it is taken, so the caller must know there is room; the loop
    // in readStops tests that before each call.
    SvgGradient::Stop& stop = g.stops[g.stopCount++];
    const std::string_view offset = svgtext::attr(start, end, "offset");
    stop.offset = svgtext::parseFloat(offset, 0.0f);
    if (offset.find('%') != std::string_view::npos) stop.offset *= 0.01f;
    stop.color = qk::Color(0);
    const std::string_view color = svgtext::attr(start, end, "stop-color");
    if (color.data() != nullptr) stop.color.setFromString(color);
    // Alpha is written last so that stop-opacity decides it, whatever the colour text held.
    // Without the attribute the stop is opaque.
    stop.color.setA(opacityToAlpha(svgtext::parseFloat(svgtext::attr(start, end, "stop-opacity"), 1.0f)));
}

void readStops(const char* body, const char* bodyEnd, SvgGradient& g) {
    const char* p = body;
    while (g.stopCount < SvgGradient::kMaxStops) {
        const char* stop = findText(p, bodyEnd, "<stop");
        if (stop == nullptr) return;
        const char* gt = findByte(stop + 5, bodyEnd, '>');
        if (gt == nullptr) return;
        readStop(stop + 5, gt, g);
        p = gt + 1;
    }
}

void readGradientHeader(const char* start, const char* end, SvgGradient& g) {
    const std::string_view id = svgtext::attr(start, end, "id");
    // One byte is kept for the terminating zero, and a longer id is cut. applyFill compares the
    // whole name from url(#...) with what is stored here.
    const size_t idLength = id.size() < size_t(SvgGradient::kIdSize - 1) ? id.size() : SvgGradient::kIdSize - 1;
    if (idLength > 0) std::memcpy(g.id, id.data(), idLength);
    g.id[idLength] = 0;
    g.userSpace = svgtext::attr(start, end, "gradientUnits") == "userSpaceOnUse";
    // Runs never keep the index of a radial gradient, so its real geometry is not read and fixed
    // coordinates stand in.
    if (g.radial) {
        g.x1 = g.y1 = 0;
        g.x2 = g.y2 = 1;
        return;
    }
    g.x1 = readCoordinate(svgtext::attr(start, end, "x1"), 0.0f);
    g.y1 = readCoordinate(svgtext::attr(start, end, "y1"), 0.0f);
    g.x2 = readCoordinate(svgtext::attr(start, end, "x2"), g.userSpace ? 0.0f : 1.0f);
    g.y2 = readCoordinate(svgtext::attr(start, end, "y2"), 0.0f);
}

// Appends the UTF-8 form of a decoded entity; false leaves the "&" as text.
bool appendEntity(std::string_view name, SvgTextPool& pool) {
    struct Named {
        std::string_view name;
        char value;
    };
    static constexpr Named kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const Named& n : kNamed)
        if (name == n.name) {
            pool.push_back(n.value);
            return true;
        }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    // For "#x41" the digits are "41", read in base 16 as 65, the letter A; "#65" gives the same in
    // base 10.
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        // This cannot overflow: emitRun passes on at most 11 bytes, so no more than nine hex
        // digits arrive, which is 36 bits.
        value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    // Surrogates and values past Unicode have no UTF-8 form: left as text.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    char bytes[4];
    const int count = qk::utf8::encode(unsigned(value), bytes);
    pool.insert(pool.end(), bytes, bytes + count);
    return true;
}

void emitRun(const char* start, const char* end, SvgTextRun run, std::vector<SvgTextRun>& runs,
             SvgTextPool& pool) {
    // A run without fill leaves before any of its text reaches the pool.
    if (start >= end || !run.hasFill) return;
    const uint32_t offset = uint32_t(pool.size());
    for (const char* p = start; p < end; ++p) {
        if (*p == '&') {
            // The search covers the 12 bytes after the ampersand and never passes the end of the
            // run. If no semicolon is there, or the name is unknown, the "&" is copied as it
            // stands.
            const char* semi = findByte(p + 1, end - p > kMaxEntityReach + 1 ? p + kMaxEntityReach + 1 : end, ';');
            if (semi != nullptr && appendEntity(std::string_view(p + 1, size_t(semi - p - 1)), pool)) {
                // p stops on the semicolon, and the loop's own increment steps over it.
                p = semi;
                continue;
            }
        }
        pool.push_back(*p);
    }
    if (pool.size() == offset) return;
    run.textOffset = offset;
    run.textLength = uint32_t(pool.size() - offset);
    runs.push_back(run);
}

void appendGroupClasses(const std::vector<std::string_view>& groups, SvgTextRun& run, SvgTextPool& pool) {
    const uint32_t offset = uint32_t(pool.size());
    for (std::string_view cls : groups) {
        if (cls.empty()) continue;
        // Names are joined from the outermost group inwards with single spaces, as the class
        // filter expects: groups "a" and "b c" give "a b c".
        if (pool.size() != offset) pool.push_back(' ');
        pool.insert(pool.end(), cls.begin(), cls.end());
    }
    run.classOffset = pool.size() == offset ? 0 : offset;
    run.classLength = uint32_t(pool.size() - offset);
}

// The tspans of a text element, each starting from the element's own run.
void emitTspans(const char* content, const char* contentEnd, const SvgTextRun& base,
                std::vector<SvgTextRun>& runs, SvgTextPool& pool, const std::vector<SvgGradient>& gradients) {
    const char* p = content;
    while (const char* tspan = findText(p, contentEnd, "<tspan")) {
        const char* afterName = tspan + 6;
        // The name has to end here; otherwise a longer tag name that starts the same way would
        // pass for a tspan.
        if (afterName >= contentEnd || !(isSpace(*afterName) || *afterName == '>')) {
            p = tspan + 1;
            continue;
        }
        const char* gt = findByte(afterName, contentEnd, '>');
        if (gt == nullptr) return;
        // Starting again from the base keeps one tspan's attributes out of the next: with base x
        // 10, two tspans with dx 5 both start at 15. Text outside the tspans makes no run.
        SvgTextRun run = base;
        svgtext::applyRunAttrs(afterName, gt, run, pool, gradients);
        const char* close = findText(gt + 1, contentEnd, "</tspan>");
        const char* spanEnd = close != nullptr ? close : contentEnd;
        emitRun(gt + 1, spanEnd, run, runs, pool);
        // 8 is the length of "</tspan>". An unclosed tspan has taken everything up to the end of
        // the content, so the loop finishes.
        p = close != nullptr ? close + 8 : contentEnd;
    }
}

struct TextScan {
    const char* end;
    std::vector<SvgTextRun>& runs;
    SvgTextPool& pool;
    const std::vector<SvgGradient>& gradients;
    // One entry for each open group, with an empty one for a group without a class, so that a
    // closing tag removes the entry of its own group. The views point into the scanned text.
    std::vector<std::string_view> groups;
    // Number of containers now open, whatever their names; text is emitted only while it is 0.
    int depth = 0;

    // Each step returns where scanning goes on, or null to stop.
    const char* groupOpen(const char* lt) {
        const char* gt = findByte(lt + 2, end, '>');
        if (gt == nullptr) return nullptr;
        // A self-closing group has no closing tag, so an entry pushed for it would stay and lend
        // its classes to later text.
        if (!isSelfClosing(lt, gt)) {
            const std::string_view cls = svgtext::attr(lt + 2, gt, "class");
            groups.push_back(cls.data() != nullptr ? cls : std::string_view());
        }
        return gt + 1;
    }

    const char* containerOpen(const char* lt, int nameLength) {
        const char* gt = findByte(lt + 1 + nameLength, end, '>');
        if (gt == nullptr) return nullptr;
        if (!isSelfClosing(lt, gt)) ++depth;
        return gt + 1;
    }

    const char* textElement(const char* lt) {
        const char* afterName = lt + 5;
        const char* gt = findByte(afterName, end, '>');
        if (gt == nullptr) return nullptr;
        if (isSelfClosing(lt, gt)) return gt + 1;
        // The content is skipped as a whole even inside a container, so step never sees the tags
        // within it. Without a closing tag the element runs to the end of the input.
        const char* close = findText(gt + 1, end, "</text>");
        const char* contentEnd = close != nullptr ? close : end;
        if (depth == 0) emitText(afterName, gt, gt + 1, contentEnd);
        return close != nullptr ? close + 7 : end;
    }

    void emitText(const char* tagStart, const char* tagEnd, const char* content, const char* contentEnd) {
        SvgTextRun run;
        svgtext::applyRunAttrs(tagStart, tagEnd, run, pool, gradients);
        // The classes must be in place before any run is emitted, since tspans copy this run and
        // share its class range.
        appendGroupClasses(groups, run, pool);
        if (findText(content, contentEnd, "<tspan") != nullptr)
            emitTspans(content, contentEnd, run, runs, pool, gradients);
        else
            emitRun(content, contentEnd, run, runs, pool);
    }

    const char* step(const char* lt) {
        const char* q = lt + 1;
        // Testing the byte after the name keeps "<glyph" from counting as a group.
        if (end - q >= 2 && q[0] == 'g' && isTagNameEnd(q[1])) return groupOpen(lt);
        if (startsWith(lt, end, "</g>")) {
            if (!groups.empty()) groups.pop_back();
            return lt + 4;
        }
        if (q < end && *q == '/') {
            const int length = svgtext::skipContainerNameLen(q + 1, end);
            if (length > 0 && q + 1 + length < end && q[1 + length] == '>') {
                // A stray closing tag must not take the count below 0, or the next container would
                // fail to silence its text.
                if (depth > 0) --depth;
                return q + 2 + length;
            }
            return q;
        }
        const int length = svgtext::skipContainerNameLen(q, end);
        if (length > 0 && q + length < end && isTagNameEnd(q[length])) return containerOpen(lt, length);
        if (end - q >= 5 && std::memcmp(q, "text", 4) == 0 && isTagNameEnd(q[4])) return textElement(lt);
        // Other tags are not skipped as a whole: scanning goes on just after the "<" and finds the
        // next one.
        return q;
    }
};

} // namespace

namespace svgtext {

// The result points into the tag. Null data means the attribute is absent, while x="" gives an
// empty view with data; callers tell the two apart by data().
std::string_view attr(const char* start, const char* end, std::string_view name) {
    if (start == nullptr || name.empty()) return {};
    for (const char* p = start; end - p >= std::ptrdiff_t(name.size()); ++p) {
        if (std::memcmp(p, name.data(), name.size()) != 0) continue;
        // Only a match at the start or after white space counts, so looking for "x" does not stop
        // inside "dx".
        if (p != start && !isSpace(p[-1])) continue;
        const char* v = p + name.size();
        while (v < end && isSpace(*v)) ++v;
        if (v >= end || *v != '=') continue;
        ++v;
        while (v < end && isSpace(*v)) ++v;
        if (v >= end || (*v != '"' && *v != '\'')) continue;
        const char* valueStart = v + 1;
        const char* close = findByte(valueStart, end, *v);
        // A value whose quote is not closed runs to the end of the tag.
        const char* valueEnd = close != nullptr ? close : end;
        return std::string_view(valueStart, size_t(valueEnd - valueStart));
    }
    return {};
}

// Reads a sign, digits and a fraction and ignores what follows, so "12.5px" gives 12.5 and ".5"
// gives 0.5. Exponents are not read: "1e3" gives 1. Text without a leading number gives the
// fallback.
float parseFloat(std::string_view text, float fallback) {
    const char* p = text.data();
    const char* end = p + text.size();
    if (text.empty()) return fallback;
    while (p < end && isSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p >= end) return fallback;
    bool anyDigit = false;
    double value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, anyDigit = true) value = value * 10 + (*p - '0');
    if (p + 1 < end && *p == '.' && p[1] >= '0' && p[1] <= '9') {
        double scale = 0.1;
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, scale *= 0.1, anyDigit = true) value += (*p - '0') * scale;
    }
    if (!anyDigit) return fallback;
    // Bounded to the float range: a long digit string must not overflow it.
    if (value > double(FLT_MAX)) value = double(FLT_MAX);
    return float(negative ? -value : value);
}

int skipContainerNameLen(const char* position, const char* end) {
    static constexpr std::string_view kNames[] = {"defs", "symbol", "clipPath", "mask", "pattern"};
    // This compares a prefix only. The caller must check that the name ends after the returned
    // length.
    for (std::string_view name : kNames)
        if (startsWith(position, end, name)) return int(name.size());
    return 0;
}

namespace {

bool isCurrentColor(std::string_view value) {
    return qk::strEqualsIgnoreCase(value, "currentcolor");
}

void applyFill(std::string_view value, SvgTextRun& run, const std::vector<SvgGradient>& gradients) {
    if (value == "none") {
        run.hasFill = 0;
        return;
    }
    // A tspan may bring back a fill that its text element switched off, and the inherited gradient
    // has to go, or it would win over the new colour.
    run.hasFill = 1;
    run.gradientIndex = -1;
    if (isCurrentColor(value)) {
        run.fill = run.color;
        return;
    }
    if (value.size() <= 5 || value.substr(0, 5) != "url(#") {
        run.fill = qk::Color::fromString(value);
        return;
    }
    std::string_view name = value.substr(5);
    // Without a closing bracket find returns npos and the rest of the value is the name.
    name = name.substr(0, name.find(')'));
    for (size_t i = 0; i < gradients.size(); ++i) {
        const SvgGradient& g = gradients[i];
        if (name != std::string_view(g.id)) continue;
        // With no stops, or when no gradient has this name, the run keeps the colour it already
        // had.
        if (g.stopCount < 1) return;
        // The first colour is set in any case, so it still serves when no index is stored: for
        // radial gradients and for positions that do not fit into 16 bits.
        run.fill = g.stops[0].color;
        // Radial gradients show as their first colour.
        if (!g.radial && i <= size_t(INT16_MAX)) run.gradientIndex = int16_t(i);
        return;
    }
}

int16_t readWeight(std::string_view value) {
    if (value == "bold") return 700;
    // Words without digits, such as "normal", fall back to 400.
    float number = parseFloat(value, 400.0f);
    // The bounds keep the conversion to a 64-bit integer defined for huge numbers. Of the result
    // the low 16 bits are kept, and 0 becomes 400.
    if (number > 1e9f) number = 1e9f;
    if (number < -1e9f) number = -1e9f;
    const int16_t weight = int16_t(uint16_t(int64_t(number) & 0xFFFF));
    return weight == 0 ? int16_t(400) : weight;
}

} // namespace

void applyRunAttrs(const char* start, const char* end, SvgTextRun& run, SvgTextPool& pool,
                   const std::vector<SvgGradient>& gradients) {
    auto present = [](std::string_view v) { return v.data() != nullptr; };
    // Absent attributes leave what the run inherited. x and y come before dx and dy, because the
    // shifts add to the new position: x 10 with dx 5 gives 15.
    if (auto v = attr(start, end, "x"); present(v)) run.x = parseFloat(v, run.x);
    if (auto v = attr(start, end, "y"); present(v)) run.y = parseFloat(v, run.y);
    if (auto v = attr(start, end, "dx"); present(v)) run.x += parseFloat(v, 0.0f);
    if (auto v = attr(start, end, "dy"); present(v)) run.y += parseFloat(v, 0.0f);
    if (auto v = attr(start, end, "font-size"); present(v)) run.fontSize = parseFloat(v, run.fontSize);
    if (auto v = attr(start, end, "letter-spacing"); present(v)) run.letterSpacing = parseFloat(v, 0.0f);
    if (auto v = attr(start, end, "text-anchor"); present(v)) run.anchor = v == "middle" ? 1 : v == "end" ? 2 : 0;
    if (auto v = attr(start, end, "font-style"); present(v)) run.italic = v == "italic" || v == "oblique";
    if (auto v = attr(start, end, "font-weight"); present(v)) run.fontWeight = readWeight(v);
    // This has to come before fill, so that fill="currentColor" picks up a color given in the same
    // tag. A color of currentColor keeps the inherited one.
    if (auto v = attr(start, end, "color"); present(v) && !isCurrentColor(v)) run.color = qk::Color::fromString(v);
    if (auto v = attr(start, end, "fill"); present(v)) applyFill(v, run, gradients);
    if (auto v = attr(start, end, "font-family"); present(v)) {
        run.familyOffset = appendToPool(pool, v);
        run.familyLength = uint32_t(v.size());
    }
}

} // namespace svgtext

void parseSvgGradients(const char* text, int length, std::vector<SvgGradient>& gradients) {
    gradients.clear();
    if (text == nullptr || length <= 0) return;
    const char* end = text + length;
    const char* p = text;
    while (const char* lt = findByte(p, end, '<')) {
        const char* name = lt + 1;
        const bool linear = startsWith(name, end, "linearGradient");
        if (!linear && !startsWith(name, end, "radialGradient")) {
            p = name;
            continue;
        }
        // Both tag names are 14 bytes long, so one offset serves both.
        const char* tagStart = name + 14;
        const char* gt = findByte(tagStart, end, '>');
        if (gt == nullptr) return;
        SvgGradient g;
        g.radial = !linear;
        readGradientHeader(tagStart, gt, g);
        const char* bodyEnd = gt + 1;
        if (!isSelfClosing(lt, gt)) {
            const char* close = findText(gt + 1, end, linear ? "</linearGradient" : "</radialGradient");
            bodyEnd = close != nullptr ? close : end;
            readStops(gt + 1, bodyEnd, g);
        }
        // Fills find a gradient by its id, so one without an id could not be used and is dropped.
        if (g.id[0] != 0) gradients.push_back(g);
        p = bodyEnd;
    }
}

void extractSvgTextRuns(const char* text, int length, std::vector<SvgTextRun>& runs, SvgTextPool& pool,
                        const std::vector<SvgGradient>& gradients) {
    runs.clear();
    pool.clear();
    if (text == nullptr || length <= 0) return;
    runs.reserve(kReservedRuns);
    pool.reserve(kReservedPoolBytes);
    // runs and pool are held by reference and filled during the scan. They were both cleared above
    // because the offsets in the runs count from the start of the pool.
    TextScan scan{text + length, runs, pool, gradients, {}, 0};
    const char* p = text;
    while (p != nullptr && p < scan.end) {
        const char* lt = findByte(p, scan.end, '<');
        if (lt == nullptr) return;
        // A step returns a position past lt or null, so the loop always moves on and ends.
        p = scan.step(lt);
    }
}

} // namespace zr
