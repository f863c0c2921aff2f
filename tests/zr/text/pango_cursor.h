#pragma once

#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace zr::test {

// Pango's own caret over one line of text, the reference the text engine's
// moves are checked against (Pango is linked into tests only). Offsets are
// bytes.
class PangoCursor {
public:
    PangoCursor();
    ~PangoCursor();
    PangoCursor(const PangoCursor&) = delete;
    PangoCursor& operator=(const PangoCursor&) = delete;

    void setText(std::string_view utf8);
    const std::string& text() const { return text_; }
    // Where a step left (-1) or right (+1) on the screen takes the strong
    // caret from `at`; `at` when the step would leave the line.
    int moveVisually(int at, int direction) const;
    // Where the strong caret before `at` is drawn, in Pango units.
    int strongX(int at) const;
    // The offset a click x pixels from the line's left edge lands at.
    int hitTest(float x) const;
    // Whether the paragraph runs right to left.
    bool rightToLeft() const;
    // Offsets where Pango sees a word start.
    std::vector<int> wordStarts() const;
    // Offsets where the caret may stand.
    std::vector<int> cursorPositions() const;

private:
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    std::string text_;
};

} // namespace zr::test
