#pragma once

#include "zra/presets/meta_moves.h"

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
    std::vector<MetaMove> moves;  // in stamp order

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
    // The file that this program's edits under a key were made on (none
    // where not known); null for none.
    std::function<FileId(const std::string& key)> fileOf;
};

// What `theirs` and then `mine` changed of `base` (each tag added or taken
// away, and each field of each key on its own), done to `base`: where the
// two touch the same field, `mine` wins. A change made under a key that a
// move of the other side's took elsewhere goes with it, through any chain
// of moves, and a change of a deleted key goes with the key, as does one of
// `mine` made on a file other than the one a move took; the moves of both
// are kept. The tag table lists the names of both.
MetaDocument mergeMeta(const MetaDocument& base, const MetaDocument& mine, const MetaDocument& theirs,
                       const MetaMergeHints& hints = {});

} // namespace zra
