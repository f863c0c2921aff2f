/*
 * Walks the text once from front to back and reports tags and text runs to the handler in document
 * order. tokenizeXml finds where each piece ends, and parseTag splits a tag's inside into name and
 * attributes. Names, values and content are views into the input, so the input must outlive
 * whatever the handler keeps of them. One attribute vector is reused for all tags, so a handler
 * must copy the attributes it needs after startElement returns.
 */
#include "zr/graphics/image/svg_xml_tokenizer.h"

namespace zr::svg {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isNameEnd(char c) {
    return isSpace(c) || c == '=' || c == '/' || c == '>';
}

// tag is the text between the angle brackets, without them. For example, rect x="1"/ gives
// startElement with x = 1 and then endElement, while /g gives only endElement.
void parseTag(std::string_view tag, XmlHandler& handler, std::vector<XmlAttribute>& attributes) {
    bool isEnd = false;
    size_t pos = 0;
    while (pos < tag.size() && isSpace(tag[pos]))
        ++pos;
    if (pos < tag.size() && tag[pos] == '/') {
        isEnd = true;
        ++pos;
    }
    const size_t nameStart = pos;
    while (pos < tag.size() && !isNameEnd(tag[pos]))
        ++pos;
    const std::string_view name = tag.substr(nameStart, pos - nameStart);
    if (name.empty()) return;
    if (isEnd) {
        handler.endElement(name);
        return;
    }
    attributes.clear();
    bool selfClosing = false;
    while (pos < tag.size()) {
        while (pos < tag.size() && isSpace(tag[pos]))
            ++pos;
        if (pos >= tag.size()) break;
        // A slash between attributes counts wherever it stands, not just at the end of the tag.
        if (tag[pos] == '/') {
            selfClosing = true;
            ++pos;
            continue;
        }
        const size_t attrStart = pos;
        while (pos < tag.size() && !isNameEnd(tag[pos]))
            ++pos;
        const std::string_view attrName = tag.substr(attrStart, pos - attrStart);
        while (pos < tag.size() && isSpace(tag[pos]))
            ++pos;
        if (attrName.empty() || pos >= tag.size() || tag[pos] != '=') {
            // An empty name means pos stands on a stray delimiter such as '='. Without this step
            // the loop would never move on. A name without '=' is dropped, and pos is already past
            // it.
            if (attrName.empty()) ++pos;
            continue;
        }
        ++pos;
        while (pos < tag.size() && isSpace(tag[pos]))
            ++pos;
        // Unquoted values are not kept: for x=5 the name x is dropped here, and 5 is then read as
        // a name without '=' and dropped too.
        if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) continue;
        const char quote = tag[pos++];
        const size_t valueStart = pos;
        while (pos < tag.size() && tag[pos] != quote)
            ++pos;
        attributes.push_back({attrName, tag.substr(valueStart, pos - valueStart)});
        if (pos < tag.size()) ++pos;
    }
    handler.startElement(name, attributes);
    if (selfClosing) handler.endElement(name);
}

} // namespace

void tokenizeXml(std::string_view text, XmlHandler& handler) {
    std::vector<XmlAttribute> attributes;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            // Only leading whitespace goes: " a b " reports "a b ", and a run of nothing but
            // whitespace reports nothing.
            while (pos < text.size() && isSpace(text[pos]))
                ++pos;
            const size_t start = pos;
            while (pos < text.size() && text[pos] != '<')
                ++pos;
            if (pos > start) handler.content(text.substr(start, pos - start));
            continue;
        }
        const std::string_view rest = text.substr(pos);
        size_t end = std::string_view::npos;
        // Comments and CDATA are tested before the general "<!" case below, because they may
        // contain '>' and must run to their own terminator. An unterminated one swallows the rest
        // of the text.
        if (rest.starts_with("<!--")) {
            end = rest.find("-->");
            pos = end == std::string_view::npos ? text.size() : pos + end + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            end = rest.find("]]>");
            pos = end == std::string_view::npos ? text.size() : pos + end + 3;
            continue;
        }
        end = rest.find('>');
        if (end == std::string_view::npos) break;
        if (rest.size() > 1 && (rest[1] == '?' || rest[1] == '!')) {
            pos += end + 1;
            continue;
        }
        // A quoted '>' inside an attribute value does not end the tag.
        char quote = 0;
        size_t scan = 1;
        for (; scan < rest.size(); ++scan) {
            const char c = rest[scan];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // The text ended inside the tag or an open quote. Reading stops, and elements already
        // started get no endElement, so a handler can't count on balanced calls.
        if (scan >= rest.size()) break;
        parseTag(rest.substr(1, scan - 1), handler, attributes);
        pos += scan + 1;
    }
}

} // namespace zr::svg
