/*
 * Translates property names, pseudo-classes, value words and named colours into ids or values, and
 * ids back into names. Lookups from text ignore the case of A-Z only. Property names and value
 * words are searched through sorted tables built on the first lookup, colours directly in their
 * table, and pseudo-classes row by row. The way back from a property id scans the tables from the
 * front, so the first row with an id decides which spelling is returned.
 */
#include "zr/styling/css/css_vocabulary.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zr::css {

namespace {

// Measures the name at compile time. The length is held in one byte, so a name can have at most
// 255 characters.
constexpr NameRow row(const char* name, uint8_t id) {
    return {name, uint8_t(std::char_traits<char>::length(name)), id};
}

} // namespace

// Several names may share an id: all the font-variant rows carry 56, which reads back as
// "font-feature-settings" because that row comes first. Otherwise the row order is free, since
// lookups go through PropertyOrder. Names must be lower case, as only the input is folded. The
// count 107 is repeated in PropertyOrder and lookupPropertyName and has to change with the table;
// a row left empty would hand a null name to the sort.
const NameRow kPropertyTable[107] = {
    row("padding-top", 0),
    row("padding-right", 1),
    row("padding-bottom", 2),
    row("padding-left", 3),
    row("margin-top", 4),
    row("margin-right", 5),
    row("margin-bottom", 6),
    row("margin-left", 7),
    row("min-width", 8),
    row("min-height", 9),
    row("max-width", 10),
    row("max-height", 11),
    row("row-gap", 12),
    row("column-gap", 13),
    row("border-top-width", 14),
    row("border-right-width", 15),
    row("border-bottom-width", 16),
    row("border-left-width", 17),
    row("border-top-color", 18),
    row("border-right-color", 19),
    row("border-bottom-color", 20),
    row("border-left-color", 21),
    row("border-top-style", 22),
    row("border-right-style", 23),
    row("border-bottom-style", 24),
    row("border-left-style", 25),
    row("border-top-left-radius", 26),
    row("border-top-right-radius", 27),
    row("border-bottom-right-radius", 28),
    row("border-bottom-left-radius", 29),
    row("outline-width", 30),
    row("outline-color", 31),
    row("outline-style", 32),
    row("outline-offset", 33),
    row("column-rule-width", 34),
    row("column-rule-color", 35),
    row("column-rule-style", 36),
    row("row-rule-width", 37),
    row("row-rule-color", 38),
    row("row-rule-style", 39),
    row("background-color", 40),
    row("background-image", 41),
    row("background-repeat", 42),
    row("background-size", 43),
    row("caret-color", 79),
    row("background-clip", 45),
    row("background-blend-mode", 48),
    row("background-origin", 46),
    row("color", 50),
    row("font-family", 51),
    row("font-size", 52),
    row("font-weight", 53),
    row("font-stretch", 55),
    row("font-feature-settings", 56),
    row("font-variant", 56),
    row("font-variant-caps", 56),
    row("font-variant-ligatures", 56),
    row("font-variant-numeric", 56),
    row("font-variant-position", 56),
    row("font-variant-east-asian", 56),
    row("font-variant-alternates", 56),
    row("font-variant-emoji", 56),
    row("font-style", 54),
    row("text-align", 57),
    row("text-indent", 58),
    row("letter-spacing", 59),
    row("word-spacing", 60),
    row("line-height", 61),
    row("text-transform", 62),
    row("text-shadow", 63),
    row("box-shadow", 110),
    row("background-position", 64),
    row("background-position-x", 65),
    row("background-position-y", 66),
    row("text-decoration-line", 67),
    row("text-decoration-style", 68),
    row("text-decoration-color", 69),
    row("text-decoration-thickness", 70),
    row("opacity", 71),
    row("content", 72),
    row("transform", 74),
    row("filter", 90),
    row("backdrop-filter", 93),
    row("will-change", 94),
    row("pref-width", 75),
    row("pref-height", 76),
    row("--pref-width", 75),
    row("--pref-height", 76),
    row("icon-color", 77),
    row("--icon-color", 77),
    row("placeholder-color", 78),
    row("--placeholder-color", 78),
    row("scroll-fade-size", 80),
    row("--scroll-fade-size", 80),
    row("scroll-fade-color", 81),
    row("--scroll-fade-color", 81),
    row("all", 104),
    row("box-sizing", 105),
    row("position", 95),
    row("top", 96),
    row("left", 97),
    row("right", 98),
    row("bottom", 99),
    row("width", 100),
    row("height", 101),
    row("overflow", 102),
    row("z-index", 103),
};

// Consulted by cssPropertyName alone among the functions below. lookupPropertyName does not search
// it, so "transition-delay" gets a name from its id but no id from its name there.
const NameRow kDisplayOnlyPropertyTable[27] = {
    row("transition-property", 106),
    row("transition-duration", 107),
    row("transition-timing-function", 108),
    row("transition-delay", 109),
    row("animation-name", 112),
    row("animation-duration", 113),
    row("animation-timing-function", 114),
    row("animation-delay", 115),
    row("animation-iteration-count", 116),
    row("animation-direction", 117),
    row("animation-fill-mode", 118),
    row("animation-play-state", 119),
    row("border-image", 111),
    row("-zr-background-size-y", 44),
    row("-zr-background-extra-layers", 47),
    row("-zr-background-gradient", 49),
    row("-zr-content-attr", 73),
    row("-zr-filter-functions", 91),
    row("-zr-filter-drop-shadow", 92),
    row("-zr-transform-translate-x", 82),
    row("-zr-transform-translate-y", 83),
    row("-zr-transform-scale-x", 84),
    row("-zr-transform-scale-y", 85),
    row("-zr-transform-skew-x", 88),
    row("-zr-transform-skew-y", 89),
    row("-zr-transform-origin-x", 86),
    row("-zr-transform-origin-y", 87),
};

namespace {

struct PseudoRow {
    const char* name;
    uint32_t bit;
};

// Each name has a bit of its own, so a set of pseudo-classes fits in one 32-bit word: hover and
// focus together are 0x5. The bits 0x1000 to 0x4000 have no name here and read back as empty.
constexpr PseudoRow kPseudoClassTable[16] = {
    {"hover", 0x1},
    {"active", 0x2},
    {"focus", 0x4},
    {"focus-visible", 0x8},
    {"focus-within", 0x10},
    {"disabled", 0x20},
    {"checked", 0x40},
    {"selected", 0x80},
    {"first-child", 0x100},
    {"last-child", 0x200},
    {"only-child", 0x400},
    {"empty", 0x800},
    {"indeterminate", 0x8000},
    {"link", 0x10000},
    {"visited", 0x20000},
    {"root", 0x40000},
};

// The position is the keyword's number, so entries cannot be moved or removed without changing
// what the numbers mean. Null marks a number without a name; both cssKeywordName and
// ValueWordTable check for it.
constexpr const char* kKeywordNames[kKeywordCount] = {
    "none",        "auto",        "solid",   "dashed",      "dotted",    "left",         "center",
    "right",       "normal",      "bold",    "italic",      "underline", nullptr,        nullptr,
    "inherit",     "transparent", "white",   "black",       "overline",  "line-through", "double",
    "zigzag",      "stretch",     "repeat",  "repeat-x",    "repeat-y",  "no-repeat",    "currentcolor",
    "content-box", "border-box",  "initial", "unset",       "static",    "relative",     "absolute",
    "fixed",       "hidden",      "visible", "uppercase",   "lowercase", "capitalize",   "groove",
    "ridge",       "inset",       "outset",  "padding-box", "cover",     "contain",      "round",
    "space",
};

// Indexed by the unit's number, with the empty suffix at 0 for a value without a unit.
constexpr const char* kUnitSuffixes[9] = {"", "px", "pt", "em", "rem", "mm", "%", "ex", "ch"};

// The argument depends on the kind: the keyword's number for Keyword, a width for LineWidth, and 0
// for the other two.
struct ValueWordRow {
    const char* name;
    ValueWordKind kind;
    uint16_t argument;
};

// Built once: every named keyword except the six that other parsers read as
// text or colours, plus the CSS-wide and line-width words.
struct ValueWordTable {
    // The size must match what the constructor writes: 50 listed entries less 2 nulls and 6
    // skipped words make 42, and the 5 words added by hand make 47. A new keyword name needs one
    // row more, or the constructor writes past the end; a row too many would leave a null name for
    // strcmp to read.
    std::array<ValueWordRow, 47> rows{};
    ValueWordTable() {
        size_t n = 0;
        for (int k = 0; k < kKeywordCount; ++k) {
            // "inherit" and "transparent" are left out here because they are added below with
            // kinds of their own. Keeping both forms would put the same name in two rows, and the
            // search could end on either. The other four words are not found by lookupValueWord at
            // all.
            if (kKeywordNames[k] == nullptr || (k >= kKwInherit && k <= kKwBlack) || k == kKwRound ||
                k == kKwSpace)
                continue;
            rows[n++] = {kKeywordNames[k], ValueWordKind::Keyword, uint16_t(k)};
        }
        rows[n++] = {"inherit", ValueWordKind::Inherit, 0};
        rows[n++] = {"transparent", ValueWordKind::Transparent, 0};
        rows[n++] = {"thin", ValueWordKind::LineWidth, 1};
        rows[n++] = {"medium", ValueWordKind::LineWidth, 3};
        rows[n++] = {"thick", ValueWordKind::LineWidth, 5};
        // strcmp orders by unsigned bytes, the same order compareFolded uses. The binary search
        // relies on the two agreeing.
        std::sort(rows.begin(), rows.end(), [](const ValueWordRow& a, const ValueWordRow& b) {
            return std::strcmp(a.name, b.name) < 0;
        });
    }
};

// Byte order of the input with only A-Z folded, against a lower-case name.
int compareFolded(std::string_view input, std::string_view name) {
    size_t n = std::min(input.size(), name.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(input[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        // The name side is taken as it is: a capital letter in a table would never match, since
        // the input has been folded.
        unsigned char d = static_cast<unsigned char>(name[i]);
        if (c != d) return c < d ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first, so "repeat" comes before "repeat-x",
    // as in the sorted tables.
    if (input.size() == name.size()) return 0;
    return input.size() < name.size() ? -1 : 1;
}

// Binary search of a table sorted by name; nameAt(i) gives the name of row i.
// The index of the row whose name equals the input (A-Z folded), or -1.
template <class NameAt> long bisectFolded(size_t count, std::string_view input, NameAt nameAt) {
    // The match, if there is one, lies in [low, high). Leaving mid out on one side and making it
    // the open end on the other shrinks the range in each round, so the loop ends; an empty table
    // gives -1 at once.
    size_t low = 0, high = count;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const int c = compareFolded(input, nameAt(mid));
        if (c == 0) return long(mid);
        if (c > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return -1;
}

// Holds row numbers in name order, leaving kPropertyTable itself in the order that cssPropertyName
// depends on. A minus sorts before letters, so order[0] is 89, the row of "--icon-color" counted
// from 0.
struct PropertyOrder {
    std::array<uint16_t, 107> order{};
    PropertyOrder() {
        for (uint16_t i = 0; i < 107; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [](uint16_t a, uint16_t b) {
            return std::string_view(kPropertyTable[a].name) < std::string_view(kPropertyTable[b].name);
        });
    }
};

// Rows of this type are searched in place, without a sorting step, so a new colour has to be
// written in lower case at its place in byte order. A row out of order can be missed or can send
// the search the wrong way for others. Both spellings of gray have rows of their own.
struct NamedColor {
    const char* name;
    uint32_t rgb; // 0xRRGGBB as written in CSS
};

// The 148 named colours, sorted by name.
constexpr NamedColor kNamedColors[148] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

} // namespace

// Folds both sides, unlike compareFolded, so neither argument has to be lower case. Bytes outside
// A-Z, including those of UTF-8 letters, must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(a[i]), d = static_cast<unsigned char>(b[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        if (d >= 'A' && d <= 'Z') d = static_cast<unsigned char>(d + 32);
        if (c != d) return false;
    }
    return true;
}

// Walks back from the end to the first byte that is not a letter: "12px" gives "px" and "1e3em"
// gives "em", while "50%" gives an empty view. The result points into text and lives no longer
// than it does.
std::string_view trailingLetters(std::string_view text) {
    size_t i = text.size();
    while (i > 0) {
        char c = text[i - 1];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        --i;
    }
    return text.substr(i);
}

// An id found in neither table gives an empty view. The names are literals, so the result stays
// valid for the whole run.
std::string_view cssPropertyName(PropertyID id) {
    for (const NameRow& r : kPropertyTable)
        if (r.id == id) return {r.name, r.length};
    for (const NameRow& r : kDisplayOnlyPropertyTable)
        if (r.id == id) return {r.name, r.length};
    return {};
}

// Expects exactly one bit. A combination such as 0x3 equals no row and gives an empty view.
std::string_view cssPseudoClassName(uint32_t bit) {
    for (const PseudoRow& r : kPseudoClassTable)
        if (r.bit == bit) return r.name;
    return {};
}

std::string_view cssKeywordName(CSSKeyword keyword) {
    // The range test has to come before the table access; the null test then covers numbers
    // without a name.
    if (keyword >= kKeywordCount || kKeywordNames[keyword] == nullptr) return {};
    return kKeywordNames[keyword];
}

std::string_view cssUnitSuffix(CSSUnit unit) {
    // A number outside 1 to 8 gives the same empty suffix as no unit, so the index below stays
    // inside the table.
    if (unit < 1 || unit > 8) return kUnitSuffixes[0];
    return kUnitSuffixes[unit];
}

PropertyID lookupPropertyName(std::string_view name) {
    // Built on the first call and kept; C++ runs the initialisation of a local static once, even
    // when threads arrive together.
    static const PropertyOrder sorted;
    const long hit = bisectFolded(107, name, [](size_t i) {
        const NameRow& r = kPropertyTable[sorted.order[i]];
        return std::string_view(r.name, r.length);
    });
    // The hit is a position in name order, which leads to a row and from there to the id. A miss
    // returns kPropertyCount because 0 is a real id, that of "padding-top".
    return hit < 0 ? kPropertyCount : PropertyID(kPropertyTable[sorted.order[size_t(hit)]].id);
}

// Returns 0 for an unknown name, which no row uses as its bit.
uint32_t lookupPseudoClass(std::string_view name) {
    for (const PseudoRow& r : kPseudoClassTable)
        if (equalsIgnoreCase(name, r.name)) return r.bit;
    return 0;
}

// Writes out only on success. "Thick" gives the kind LineWidth with argument 5, "bold" the kind
// Keyword with its number 9.
bool lookupValueWord(std::string_view name, ValueWord& out) {
    static const ValueWordTable table;
    const long hit =
        bisectFolded(table.rows.size(), name, [](size_t i) { return std::string_view(table.rows[i].name); });
    if (hit < 0) return false;
    out = {table.rows[size_t(hit)].kind, table.rows[size_t(hit)].argument};
    return true;
}

bool lookupNamedColor(std::string_view name, uint32_t& colorWord) {
    // A cheap way out before the search. The longest name in the table, "lightgoldenrodyellow",
    // has 20 letters, so the limit turns none of them away.
    if (name.empty() || name.size() > 23) return false;
    const long hit = bisectFolded(148, name, [](size_t i) { return std::string_view(kNamedColors[i].name); });
    if (hit < 0) return false;
    const uint32_t rgb = kNamedColors[size_t(hit)].rgb;
    // Swaps red and blue and sets full alpha, giving 0xAABBGGRR: orange, 0xFFA500 in the table,
    // becomes 0xFF00A5FF. On a miss colorWord is left as it was.
    colorWord = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u;
    return true;
}

} // namespace zr::css
