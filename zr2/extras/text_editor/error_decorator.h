#pragma once

#include "zr/text/syntax_highlighter.h"

#include <cstdint>
#include <vector>

namespace zr::decorators {

// Tints the lines that hold errors; records are kept in line order, and a
// line may hold several.
class ErrorDecorator : public SyntaxHighlighter {
public:
    struct Record {
        int32_t line = 0;
        int32_t spare1 = 0;
        int32_t spare2 = 0;
    };
    static constexpr uint32_t kLineColor = 0x4d0000ffu;

    void onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, const qk::RectT<int>& area,
                      qk::Vec2T<int> translate, TextProps* props) override;
    void onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props, bool last) override;

    std::vector<Record> records;

private:
    int cursor = -1;
};

} // namespace zr::decorators
