#pragma once

#include "zr/styling/css/css_node.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string_view>

namespace zr {
class ZRWidget;
}

namespace zr::css {

struct ComputedStyle;

// A styled element that is not a widget: a CSS node with its own type and
// classes hanging under an owner widget and styled in the owner's context,
// so a widget can paint parts of itself as boxes a theme styles.
class CSSPart {
public:
    CSSPart() = default;
    CSSPart(const CSSPart&) = delete;
    CSSPart& operator=(const CSSPart&) = delete;
    ~CSSPart();

    void init(ZRWidget* owner, std::string_view typeName, std::string_view class1, std::string_view class2);
    // The part's computed style for a state; null without a style context.
    const ComputedStyle* style(WidgetState state);
    ZRWidget* getOwner() const { return owner; }
    const CSSNode& getNode() const { return node; }

private:
    void releaseContext();
    void addClass(std::string_view name);

    ZRWidget* owner = nullptr;
    const StyleTable* seenOwnerTable = nullptr;
    uint32_t seenOwnerTableVersion = 0;
    CSSNode node;
};

} // namespace zr::css
