#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string_view>

namespace zr {

class DrawList;
class ZRWidget;
struct PaintProps;
namespace css {
struct ComputedStyle;
}

// What the widget paint pass needs of CSS painting and of CSS transitions
// and animations. By default the CSS painting library's functions; tests
// install others. Without an entry widgets paint no CSS boxes and their
// styles do not animate. Targets: 0 the widget's own box, 1 its ::before,
// 2 its ::after.
struct WidgetCSSPainter {
    // fragments: the style table's bitmap fragment manager, null for none.
    void (*paintBox)(DrawList* list, const qk::RectT<int>& rect, const css::ComputedStyle* style,
                     void* fragments, float scale) = nullptr;
    // A ::before or ::after box with its glyph, or with text when the style
    // takes its content from an attribute; font fills what the style leaves
    // open and snap is the text pixel-snap mode.
    void (*paintPseudo)(DrawList* list, const qk::RectT<int>& rect, const css::ComputedStyle* style,
                        qk::Color glyphColor, TextAlign align, void* fragments, float scale,
                        std::string_view text, FontSpec font, uint32_t snap) = nullptr;
    // The ring box with its radii: top-left, top-right, bottom-right,
    // bottom-left.
    void (*strokeOutline)(DrawList* list, const qk::RectT<float>& box, float width, float offset,
                          qk::Color color, const float radii[4]) = nullptr;
    void (*startTransitions)(ZRWidget* widget, const css::ComputedStyle* from, const css::ComputedStyle* to,
                             int target, const PaintProps& fallback) = nullptr;
    void (*startAnimations)(ZRWidget* widget, const css::ComputedStyle* from, const css::ComputedStyle* to,
                            int target) = nullptr;
    // Writes the running animations, then transitions, of the target into
    // style; false when none contributes (style is left alone).
    bool (*applyRunning)(ZRWidget* widget, css::ComputedStyle& style, int target) = nullptr;
    // Whether a transition or an animation of the widget exists; its states
    // are freed once none does.
    bool (*hasRunning)(const ZRWidget* widget) = nullptr;
    void (*freeStates)(ZRWidget* widget) = nullptr;

    static const WidgetCSSPainter& get();
    static void install(const WidgetCSSPainter& painter);
    // The CSS painting library's functions.
    static WidgetCSSPainter cssLibrary();
};

} // namespace zr
