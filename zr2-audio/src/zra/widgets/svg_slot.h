#pragma once

#include "qk/string/immutable_string.h"

#include <string>
#include <string_view>
#include <vector>

namespace zra {

// One marked group of a panel document: where a control goes, what kind
// it is, which parameter it edits and the pages it belongs to.
struct SvgSlot {
    qk::ImmutableString id;
    qk::ImmutableString role;
    qk::ImmutableString options;
    qk::ImmutableString param;
    double x = 0, y = 0, w = 0, h = 0;
    // Space-separated page names, outermost first; empty when on no page.
    qk::ImmutableString page;
};

// Reads the slots of a panel document by fixed character sequences (not an
// XML parse). Empties the outputs first; false when there is no root tag
// or no usable design size, with no slots.
bool parseSvgSlots(std::string_view text, std::vector<SvgSlot>& slots, double& width, double& height);

// The raw value of attribute `name` inside one start tag, or an empty
// view when it is absent or not written in quotes.
std::string_view tagAttribute(std::string_view tag, std::string_view name);

// The value of "data-" + name on the group whose id is `id`, found only
// when id is the group's first attribute in double quotes; empty otherwise.
std::string slotAttr(std::string_view svgText, std::string_view id, std::string_view name);

// A decimal number from the start of text after leading white space: the
// longest valid prefix, 0 without one. At most `limit` characters count.
double readSvgNumber(std::string_view text, size_t limit = 63);

} // namespace zra
