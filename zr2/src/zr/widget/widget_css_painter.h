#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"

#include <cstdint>

namespace zr {

class DrawList;
class ZRWidget;
struct PaintProps;
namespace css {
struct ComputedStyle;
}

// What the widget paint pass needs of CSS painting and of CSS transitions
// and animations. The CSS painting library installs it; without it widgets
// paint no CSS boxes or pseudo-elements and their styles do not animate.
// Targets: 0 the widget's own box, 1 its ::before, 2 its ::after.
struct WidgetCSSPainter {
    void (*paintBox)(DrawList* list, const qk::RectT<int>& rect, const css::ComputedStyle* style,
                     float scale) = nullptr;
    void (*paintPseudo)(DrawList* list, const qk::RectT<int>& rect, const css::ComputedStyle* style,
                        qk::Color glyphColor, float scale) = nullptr;
    // The ring box with its radii: top-left, top-right, bottom-right,
    // bottom-left.
    void (*strokeOutline)(DrawList* list, const qk::RectT<float>& box, float width, float offset, qk::Color color,
                          const float radii[4]) = nullptr;
    void (*startTransitions)(ZRWidget* widget, const css::ComputedStyle* from, const css::ComputedStyle* to,
                             int target, const PaintProps& fallback) = nullptr;
    void (*startAnimations)(ZRWidget* widget, const css::ComputedStyle* from, const css::ComputedStyle* to,
                            int target) = nullptr;
    // Writes the running animations, then transitions, of the target into
    // style; false when none contributes (style is left alone).
    bool (*applyRunning)(ZRWidget* widget, css::ComputedStyle& style, int target) = nullptr;
    // Whether anything still runs for the widget; its states are freed when
    // not.
    bool (*hasRunning)(const ZRWidget* widget) = nullptr;
    void (*freeStates)(ZRWidget* widget) = nullptr;

    static const WidgetCSSPainter& get();
    static void install(const WidgetCSSPainter& painter);
};

} // namespace zr
