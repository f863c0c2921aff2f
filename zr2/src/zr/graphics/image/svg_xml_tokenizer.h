#pragma once

#include <string_view>
#include <vector>

namespace zr::svg {

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

// A forgiving XML reader: start and end tags with their attributes, and the
// character data between tags (leading whitespace skipped). Comments,
// processing instructions, declarations and CDATA sections are skipped;
// entities are not decoded. Malformed tags are dropped, never fatal.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void startElement(std::string_view name, const std::vector<XmlAttribute>& attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void content(std::string_view text) = 0;
};

void tokenizeXml(std::string_view text, XmlHandler& handler);

} // namespace zr::svg
