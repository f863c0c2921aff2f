#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

// A metadata text as what it says, section by section, without an index:
// what two programs sharing one preset folder compare and combine.

struct MetaSection {
    bool hasTags = false;
    std::vector<std::string> tags;              // cleaned names, each once
    std::map<std::string, std::string> fields;  // an empty value takes a base value away
};

struct MetaDocument {
    std::vector<std::string> tagNames;  // the tag line before the first section
    std::map<std::string, MetaSection> sections;

    // `unread` (when given) receives the number of lines the text could not
    // make sense of.
    static MetaDocument read(std::string_view text, int* unread = nullptr);
    // The text that reads back as this document.
    std::string text() const;
};

// What `mine` changed of `base` (its own tag list, and each field of each
// key on its own) over what `theirs` holds; everything else as in `theirs`.
// The tag table lists the names of both.
MetaDocument mergeMeta(const MetaDocument& base, const MetaDocument& mine, const MetaDocument& theirs);

} // namespace zra
