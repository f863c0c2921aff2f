#pragma once

#include "qk/container/function.h"
#include "zr/file/zr_id.h"

#include <cstdint>

namespace zr {

class Logger;
class WidgetsReader;
class ZRNode;
class ZRWidget;
struct WidgetRegistryEntry;

// What a widget being built from a resource node is told: where it goes,
// which node describes it and where problems are reported.
struct InflateInfo {
    using Callback = qk::Function<bool(ZRWidget*, const WidgetRegistryEntry*, ZRNode*)>;

    WidgetsReader* reader = nullptr;
    // The widget that receives the new one.
    ZRWidget* target = nullptr;
    ZRNode* node = nullptr;
    // ZRValue kind of the class: Double values go through setValueDouble.
    uint32_t valueKind = 0;
    // Null: the system logger.
    Logger* logger = nullptr;
    bool addAsContent = false;
    bool scaleDimensions = false;
    const Callback* callback = nullptr;
};

// The id a node holds: a text becomes its resource id, a number its integer
// form. A node without a value keeps the fallback and, given a logger, is
// reported, since a bare word after a colon is a child rather than a value.
ZRID getIDFromNode(ZRID fallback, ZRNode* node, Logger* logger);

// Configures a part a widget has already placed from a block of the
// widget's own node, with the widget's reader and logger; the part keeps
// its place.
void inflatePart(const InflateInfo& info, ZRWidget& part, ZRNode* block);

} // namespace zr
