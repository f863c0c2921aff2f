#pragma once

#include "qk/math/color.h"
#include "zr/resource/parser/zr_node.h"

#include <optional>
#include <string_view>
#include <type_traits>

// Reading the number and colour keywords of the value editors from resource
// nodes.
namespace zr::node_numbers {

template <typename ValueT> ValueT read(ZRNode* node, std::string_view key, ValueT fallback, Logger& logger) {
    if constexpr (std::is_same_v<ValueT, int>) return node->getValueInt(key, fallback, logger);
    else return node->getValueDouble(key, fallback, logger);
}

// The node's number when the key is there, else fallback.
template <typename ValueT>
std::optional<ValueT> readOptional(ZRNode* node, std::string_view key, std::optional<ValueT> fallback,
                                   Logger& logger) {
    if (node->getNode(key) == nullptr) return fallback;
    return read<ValueT>(node, key, fallback.value_or(ValueT()), logger);
}

// A non-empty colour text: the colour it names, transparent black when it
// names none. Absent or empty: no value.
inline std::optional<qk::Color> readColor(ZRNode* node, std::string_view key, Logger& logger) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    if (text.empty()) return std::nullopt;
    return qk::Color::fromString(text.view());
}

} // namespace zr::node_numbers
