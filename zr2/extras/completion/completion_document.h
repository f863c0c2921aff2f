#pragma once

#include "qk/string/mutable_string.h"

#include <cstdint>
#include <string_view>

namespace zr {

// The text a completion session reads and edits, in byte offsets.
class ICompletionDocument {
public:
    virtual ~ICompletionDocument() = default;

    virtual int64_t caretOffset() const = 0;
    virtual int64_t textLength() const = 0;
    // out = the bytes in [start, end).
    virtual void getText(int64_t start, int64_t end, qk::MutableString& out) const = 0;
    // 0 outside the text.
    virtual char charAt(int64_t offset) const = 0;
    virtual void replaceRange(int64_t start, int64_t end, std::string_view text, int64_t& newCaret) = 0;
    // The run of word characters around offset (clamped to the text).
    virtual void getWordRange(int64_t offset, int64_t& start, int64_t& end) const;
    // ASCII letters, digits, '_' and '-'; every byte of a multi-byte
    // character separates words.
    virtual bool isWordChar(char ch) const;
};

} // namespace zr
