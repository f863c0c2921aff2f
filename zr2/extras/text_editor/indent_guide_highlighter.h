#pragma once

#include "qk/math/color.h"
#include "zr/graphics/font/font.h"
#include "zr/text/syntax_highlighter.h"
#include "zr/text/text_block.h"

#include <vector>

namespace zr::decorators {

// Thin vertical lines down the left of indented runs of lines, one per
// indent level (a leading tab each); lines with nothing but tabs neither
// open nor close them. With an active level, the guide of that level along
// the anchor line's indented children is drawn in the active colour.
class IndentGuideHighlighter : public SyntaxHighlighter {
public:
    struct Guide {
        int x = 0;
        int top = 0;
        int bottom = 0;
        bool active = false;
    };

    void onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, const qk::RectT<int>& area,
                      qk::Vec2T<int> translate, TextProps* props) override;
    void onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props, bool last) override;

    static bool hasOnlyTabs(const TextBlock* block);

    // 1-based level drawn in the active colour; -1 for none.
    int activeIndentLevel = -1;
    // Global text offset of the anchor line; -1 means the caret.
    int activeAnchorOffset = -1;
    qk::Color color{0xff808080u};
    qk::Color activeColor{0xff0000ffu};

private:
    void processBlock(DrawList* list, StyleEdit* edit, TextBlock* block, int paintX, int paintY);
    void markActiveBelow(StyleEdit* edit, TextBlock* from);
    void drawGuides(DrawList* list, size_t from, StyleEdit* edit);

    TextOfs anchor;
    int anchorY = 0;
    std::vector<Guide> guides;
    int guideWidth = 1;
    int drawYOffset = 0;
    int lineHeight = 0;
    int lastBottom = 0;
    bool pendingActive = false;
    TextBlock* lastPainted = nullptr;
};

} // namespace zr::decorators
