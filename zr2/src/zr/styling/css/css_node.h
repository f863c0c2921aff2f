#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zr::css {

class StyleContext;
struct StyleTable;

// A widget's node in the tree the style rules are matched against. The
// owning widget keeps the links, tokens and stamps up to date; the cascade
// reads them.
struct CSSNode {
    static constexpr int kClassSlots = 4;

    // The widget the node belongs to.
    void* owner = nullptr;
    uint32_t typeId = 0;
    uint32_t id = 0;
    uint32_t codeClasses[kClassSlots] = {};
    uint32_t stringClasses[kClassSlots] = {};
    qk::ImmutableString classString;
    StyleTable* styleTable = nullptr;
    StyleContext* styleContext = nullptr;
    CSSNode* parent = nullptr;
    CSSNode* firstChild = nullptr;
    CSSNode* lastChild = nullptr;
    CSSNode* prevSibling = nullptr;
    CSSNode* nextSibling = nullptr;
    uint16_t childCount = 0;
    uint16_t siblingIndex = 0;
    // 0 asks for matching again.
    uint32_t validityStamp = 0;
    uint8_t typographyIndex = 0;

    // Returns false when the attribute already had that value.
    bool setAttr(uint32_t name, std::string_view value) {
        for (auto& [key, text] : attrs) {
            if (key != name) continue;
            if (text.view() == value) return false;
            text = qk::ImmutableString(value);
            return true;
        }
        attrs.emplace_back(name, qk::ImmutableString(value));
        return true;
    }
    std::string_view getAttr(uint32_t name) const {
        for (const auto& [key, text] : attrs)
            if (key == name) return text.view();
        return {};
    }
    bool hasAttrs() const { return !attrs.empty(); }
    void freeAttrs() { std::vector<std::pair<uint32_t, qk::ImmutableString>>().swap(attrs); }

    bool hasClass(uint32_t cls) const {
        for (int i = 0; i < kClassSlots; ++i)
            if (codeClasses[i] == cls || stringClasses[i] == cls) return true;
        return false;
    }

private:
    std::vector<std::pair<uint32_t, qk::ImmutableString>> attrs;
};

} // namespace zr::css
