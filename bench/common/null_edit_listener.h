/*
 * Absorbs the callbacks of a text engine with empty bodies, so a bench pays for the engine's own
 * work and the virtual calls but for no painting behind them.
 */
#pragma once

// A view the text engine paints for in benches: nothing drawn, no scrolling.

#include "zr/text/style_edit_listener.h"

namespace bench {

class NullEditListener : public zr::StyleEditListener {
public:
    // The rectangle is dropped and no repaint is queued, so a bench has to trigger painting
    // itself.
    void invalidate(const qk::RectT<int>&) override {}
    // The pointers are never dereferenced in these overrides, so they add no requirement of their
    // own on them.
    void drawString(zr::DrawList*, qk::Vec2T<float>, zr::Font*, qk::Color, std::string_view) override {}
    void drawCaretString(zr::DrawList*, qk::Vec2T<float>, zr::Font*, std::string_view) override {}
    void drawRect(zr::DrawList*, const qk::RectT<int>&, qk::Color, float) override {}
    void drawRectFill(zr::DrawList*, const qk::RectT<int>&, qk::Color) override {}
    void drawTextSelectionBg(zr::DrawList*, const qk::RectT<int>&, qk::Color) override {}
    void drawContentSelectionFg(zr::DrawList*, const qk::RectT<int>&, qk::Color) override {}
    void drawGutterBg(zr::DrawList*, const qk::RectT<int>&) override {}
    void drawCaret(zr::DrawList*, const qk::RectT<int>&) override {}
    void scroll(qk::Vec2T<int>, bool) override {}
    void contentSizeChanged() override {}
    // No timer or flag is set, so start and stop need not be paired.
    void caretBlinkStart() override {}
    void caretBlinkStop() override {}
    void onSelectionStart(bool) override {}
};

} // namespace bench
