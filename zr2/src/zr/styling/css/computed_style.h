#pragma once

#include <cstdint>

namespace zr::css {

// The resolved values of one style that the widget's geometry reads. Lengths
// are design units; a negative size means "not given". The cascade fills and
// extends this record.
struct ComputedStyle {
    enum class Position : uint8_t { Static, Relative, Absolute, Fixed };
    enum class BoxSizing : uint8_t { ContentBox, BorderBox };

    float paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    float borderTop = 0, borderRight = 0, borderBottom = 0, borderLeft = 0;
    float width = -1, height = -1;
    float minWidth = -1, minHeight = -1;
    float maxWidth = -1, maxHeight = -1;
    BoxSizing boxSizing = BoxSizing::ContentBox;
    Position position = Position::Static;
};

// The styles matched for one node: a base style plus variants chosen by the
// node's state. Valid while its version equals its context's style version
// (or its own version when the node has no context).
struct StyleTable {
    uint32_t version = 0;
    uint32_t ownVersion = 0;
    const ComputedStyle* baseStyle = nullptr;
    // Up to four variants indexed by the state bits the table tells apart.
    const ComputedStyle* variants[4] = {};
    uint32_t stateMask[2] = {};
    bool stateDependentLayout = false;
};

} // namespace zr::css
