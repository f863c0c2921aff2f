#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"

#include <cstdint>
#include <vector>

namespace zr {

// What a candidate is, for its icon in the popup. Unknown values show as Text.
enum class CompletionItemKind : uint8_t {
    Text = 0,
    Keyword = 1,
    Property = 2,
    Value = 3,
    EnumMember = 4,
    Type = 5,
    Snippet = 6,
    Color = 7,
    File = 8,
    Reference = 9,
    Field = 10,
    Constant = 11,
};
constexpr int kCompletionItemKindCount = 12;

// One candidate a provider offers. The empty texts fall back to label.
struct CompletionItem {
    qk::ImmutableString label;
    qk::ImmutableString insertText;
    qk::ImmutableString filterText;
    qk::ImmutableString sortText;
    qk::ImmutableString detail;
    qk::ImmutableString documentation;
    // Typed while this item is selected, each of these accepts it first.
    qk::ImmutableString commitCharacters;
    CompletionItemKind kind = CompletionItemKind::Text;
    // Byte range of the document replaced on accept; -1 for the typed word.
    int64_t replaceStart = -1;
    int64_t replaceEnd = -1;
    uint64_t reserved = 0;
    // Each step ranks the item above every item of a lower step.
    uint8_t boost = 0;

    const qk::ImmutableString& textToInsert() const { return insertText.empty() ? label : insertText; }
    const qk::ImmutableString& textToFilter() const { return filterText.empty() ? label : filterText; }
    const qk::ImmutableString& textToSort() const { return sortText.empty() ? label : sortText; }
    // The item's key in the table of recently accepted items.
    ZRID recencyId() const { return makeZRID(label.view()); }
};

// A provider's answer.
struct CompletionList {
    std::vector<CompletionItem> items;
    uint8_t listFlag = 0;
};

} // namespace zr
