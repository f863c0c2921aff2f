#pragma once

#include <functional>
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

// What a merge needs to know of the presets besides the three texts.
struct MetaMergeHints {
    // The tags a preset has without any metadata text (a factory
    // program's), which a section without a tag line stands for; null for
    // none.
    std::function<const std::vector<std::string>*(const std::string& key)> baseTags;
    // A preset that this program renamed, in the order of the renames:
    // what `theirs` changed of `base` under the old key goes to the new
    // key. Once the file moved (`done`) the old key goes, unless a file
    // has that name again (`taken`, asked only then).
    struct Move {
        std::string from, to;
        bool done = false;
    };
    std::vector<Move> moves;
    std::function<bool(const std::string& key)> taken;
};

// What `mine` changed of `base` (each tag added or taken away, and each
// field of each key on its own) over what `theirs` holds; everything else
// as in `theirs`. The tag table lists the names of both.
MetaDocument mergeMeta(const MetaDocument& base, const MetaDocument& mine, const MetaDocument& theirs,
                       const MetaMergeHints& hints = {});

} // namespace zra
