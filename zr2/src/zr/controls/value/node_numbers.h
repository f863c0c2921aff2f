#pragma once

#include "zr/resource/parser/zr_node.h"

#include <optional>
#include <string_view>
#include <type_traits>

// Reading the number keywords of the value editors from resource nodes.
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

} // namespace zr::node_numbers
