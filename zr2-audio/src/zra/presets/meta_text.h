#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zra {

// The metadata text line by line, shared by everything that reads it: the
// index applying it to its presets, and the documents compared when two
// programs wrote one file.

// The first line of every metadata text the library writes.
extern const std::string_view kMetaHeaderLine;

// Whether the text begins as the library's own metadata text does: with
// its header line, whole.
bool beginsAsMetaText(std::string_view text);

class MetaTextSink {
public:
    virtual ~MetaTextSink() = default;
    // "[key]", the key unescaped.
    virtual void section(std::string key) = 0;
    // "tags=...": the pieces between the commas, unescaped, not cleaned.
    virtual void tags(std::vector<std::string> pieces) = 0;
    // "key=value", the value unescaped, the key as written.
    virtual void field(std::string_view key, std::string value) = 0;
};

// Hands every line of the text to the sink, skipping comments and blank
// lines, and the sections under keys isSectionKey refuses with their
// lines (those are no lines it could not read); answers how many lines it
// could not read (neither a comment, a section nor a key with its value,
// or holding a zero byte).
int readMetaText(std::string_view text, MetaTextSink& sink);

} // namespace zra
