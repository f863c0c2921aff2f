#pragma once

#include "completion/completion_document.h"

namespace zr {

class StyleEdit;
struct TextBlock;

// The completion document over a StyleEdit's blocks. It caches the block
// last read, so call refresh() whenever the text may have changed behind it.
class StyleEditDocument : public ICompletionDocument {
public:
    explicit StyleEditDocument(StyleEdit* edit = nullptr) : edit(edit) {}

    void setEdit(StyleEdit* e) {
        edit = e;
        refresh();
    }
    void refresh() {
        cachedBlock = nullptr;
        cachedStart = 0;
    }

    int64_t caretOffset() const override;
    int64_t textLength() const override;
    void getText(int64_t start, int64_t end, qk::MutableString& out) const override;
    char charAt(int64_t offset) const override;
    void replaceRange(int64_t start, int64_t end, std::string_view text, int64_t& newCaret) override;

private:
    StyleEdit* edit = nullptr;
    mutable TextBlock* cachedBlock = nullptr;
    mutable int64_t cachedStart = 0;
};

} // namespace zr
