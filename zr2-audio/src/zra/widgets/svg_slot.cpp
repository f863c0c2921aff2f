/*
 * Finds control slots in SVG text by searching for fixed character sequences. parseSvgSlots reads
 * the design size from the root tag, then walks group starts and ends in text order with a stack
 * of page names, and emits a slot for each group that has both an id and a role. The attribute and
 * number helpers work on views into the caller's text, so that text must outlive them; the slots
 * hold strings of their own. slotAttr is a separate lookup that needs no earlier parse.
 */
#include "zra/widgets/svg_slot.h"

#include <charconv>
#include <cmath>

namespace zra {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// An attribute name must follow one of these characters, which keeps a search for "width" from
// matching inside "stroke-width".
bool isAttrLead(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Length of the decimal number at the start of s (sign, digits, fraction,
// exponent); 0 when there is none.
size_t numberPrefix(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // A sign or a point alone is not a number, while ".5" and "5." both are.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t start = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        // The exponent counts only when it has digits: "2e3" has length 3, but "5em" has length 1
        // and leaves the "em" unread.
        if (j > start) i = j;
    }
    return i;
}

// Parses the number at the start of s (after white space); advances past
// it. False when there is no number.
bool takeNumber(std::string_view& s, double& out) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    s.remove_prefix(i);
    const size_t n = numberPrefix(s);
    if (n == 0) return false;
    std::string_view digits = s.substr(0, n);
    // std::from_chars accepts a leading minus but not a plus.
    if (digits.front() == '+') digits.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // A number out of range, such as "1e999", becomes 0 yet is still consumed and reported as
    // found.
    out = (r.ec == std::errc() && std::isfinite(v)) ? v : 0.0;
    s.remove_prefix(n);
    return true;
}

// A positive width and height win together; otherwise the last two viewBox numbers decide, so "0 0
// 640 480" gives 640 x 480. Units are ignored, which makes "300px" read as 300. The outputs are
// written only on success.
bool readSize(std::string_view rootTag, double& width, double& height) {
    const double w = readSvgNumber(tagAttribute(rootTag, "width"));
    const double h = readSvgNumber(tagAttribute(rootTag, "height"));
    if (w > 0 && h > 0) {
        width = w;
        height = h;
        return true;
    }
    std::string_view box = tagAttribute(rootTag, "viewBox").substr(0, 127);
    double v[4] = {0, 0, 0, 0};
    for (double& value : v)
        if (!takeNumber(box, value)) return false;
    if (!(v[2] > 0 && v[3] > 0)) return false;
    width = v[2];
    height = v[3];
    return true;
}

// The next position of `what` at or after `from`, remembered so that long
// runs of other matches do not rescan the text.
struct NextFind {
    std::string_view text;
    std::string_view what;
    size_t at = 0;
    bool valid = false;
    // Callers must never pass a smaller from than before, since a remembered match at or after
    // from is returned without a new search. A remembered npos also stays, so a sequence that has
    // run out is not searched for again.
    size_t find(size_t from) {
        if (!valid || (at != std::string_view::npos && at < from)) {
            at = text.find(what, from);
            valid = true;
        }
        return at;
    }
};

// Tells a group tag from longer names that begin with the same letter, such as "glyph".
bool opensGroup(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '>'; }

// Groups without a page hold an empty entry in the stack, which is skipped here: "main", "" and
// "fx" give "main fx".
qk::ImmutableString joinPages(const std::vector<std::string_view>& scopes) {
    std::string joined;
    for (std::string_view page : scopes) {
        if (page.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += page;
    }
    return qk::ImmutableString(joined);
}

} // namespace

double readSvgNumber(std::string_view text, size_t limit) {
    std::string_view s = text.substr(0, limit);
    double v = 0;
    return takeNumber(s, v) ? v : 0.0;
}

std::string_view tagAttribute(std::string_view tag, std::string_view name) {
    if (name.empty()) return {};
    size_t from = 0;
    while (true) {
        const size_t at = tag.find(name, from);
        if (at == std::string_view::npos) return {};
        from = at + 1;
        // A match at the very start of the tag is rejected too, so the passed text must begin with
        // the white space before its first attribute. Searching for "id" skips the one inside
        // "data-id" and goes on to the next.
        if (at == 0 || !isAttrLead(tag[at - 1])) continue;
        size_t i = at + name.size();
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        // The first occurrence followed by "=" decides.
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
        if (i >= tag.size()) return {};
        const char quote = tag[i];
        if (quote != '"' && quote != '\'') return {};
        const size_t end = tag.find(quote, i + 1);
        if (end == std::string_view::npos) return {};
        return tag.substr(i + 1, end - i - 1);
    }
}

bool parseSvgSlots(std::string_view text, std::vector<SvgSlot>& slots, double& width, double& height) {
    slots.clear();
    width = 0;
    height = 0;
    const size_t root = text.find("<svg");
    // Each early return leaves the slots empty and both sizes 0, because the sizes are stored only
    // at the end.
    if (root == std::string_view::npos) return false;
    const size_t rootEnd = text.find('>', root);
    if (rootEnd == std::string_view::npos) return false;
    double w = 0, h = 0;
    if (!readSize(text.substr(root + 4, rootEnd - root - 4), w, h)) return false;

    std::vector<std::string_view> scopes;
    NextFind starts{text, "<g"};
    NextFind ends{text, "</g"};
    size_t pos = rootEnd;
    while (true) {
        const size_t start = starts.find(pos);
        const size_t end = ends.find(pos);
        if (start == std::string_view::npos && end == std::string_view::npos) break;
        // Whichever tag comes first in the text is handled first, so the stack matches the nesting
        // at that point. A surplus end tag finds the stack empty and is ignored.
        if (start == std::string_view::npos || (end != std::string_view::npos && end < start)) {
            if (!scopes.empty()) scopes.pop_back();
            pos = end + 3;
            continue;
        }
        if (start + 2 >= text.size() || !opensGroup(text[start + 2])) {
            pos = start + 2;
            continue;
        }
        const size_t close = text.find('>', start + 2);
        // An unfinished tag ends the scan, but the slots found so far are kept and the parse still
        // succeeds.
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(start + 2, close - start - 2);
        // A group closed in its own tag has no end tag to pop it, so it is not pushed. Others are
        // pushed even without a page, to pair with their end tag, and before joinPages runs, so
        // that a slot includes its own group's page.
        if (text[close - 1] != '/') scopes.push_back(tagAttribute(tag, "data-page"));
        const std::string_view id = tagAttribute(tag, "id");
        const std::string_view role = tagAttribute(tag, "data-role");
        if (!id.empty() && !role.empty()) {
            SvgSlot slot;
            slot.id = qk::ImmutableString(id);
            slot.role = qk::ImmutableString(role);
            slot.options = qk::ImmutableString(tagAttribute(tag, "data-options"));
            slot.param = qk::ImmutableString(tagAttribute(tag, "data-param"));
            // Missing or unreadable coordinates become 0; the slot is still added.
            slot.x = readSvgNumber(tagAttribute(tag, "data-x"));
            slot.y = readSvgNumber(tagAttribute(tag, "data-y"));
            slot.w = readSvgNumber(tagAttribute(tag, "data-w"));
            slot.h = readSvgNumber(tagAttribute(tag, "data-h"));
            slot.page = joinPages(scopes);
            slots.push_back(std::move(slot));
        }
        pos = close + 1;
    }
    width = w;
    height = h;
    return true;
}

std::string slotAttr(std::string_view svgText, std::string_view id, std::string_view name) {
    std::string head = "<g id=\"";
    head += id;
    // The closing quote makes the id match in full, so "gain" does not find "gain2".
    head += '"';
    const size_t at = svgText.find(head);
    if (at == std::string_view::npos) return {};
    const size_t close = svgText.find('>', at + head.size());
    const std::string_view tag =
        svgText.substr(at + head.size(), close == std::string_view::npos ? std::string_view::npos : close - at - head.size());
    // The leading space and the trailing equals sign and quote do the same for the name: "w" does
    // not match "data-width".
    std::string key = " data-";
    key += name;
    key += "=\"";
    const size_t k = tag.find(key);
    if (k == std::string_view::npos) return {};
    const size_t valueStart = k + key.size();
    const size_t valueEnd = tag.find('"', valueStart);
    if (valueEnd == std::string_view::npos) return {};
    return std::string(tag.substr(valueStart, valueEnd - valueStart));
}

} // namespace zra
