/*
 * Checks a descriptor's table of parameter groups and builds the readable path of one group. Both
 * depend on parents standing earlier in the table than their children, which lets validation
 * finish in one pass and lets the path walk run downwards through the indices.
 */
#include "zra/core/param_group.h"

#include "qk/string/utf8.h"

#include "zra/core/plugin_descriptor.h"

#include <cstring>

namespace zra {

bool paramGroupsValid(const PluginDescriptor& d) {
    if (d.numGroups > 0 && d.groups == nullptr) return false;
    for (int i = 0; i < d.numGroups; ++i) {
        const ParamGroup& g = d.groups[i];
        // Requiring parent < i rules out self-reference and cycles as well as indices past the
        // table.
        if (g.id < 1 || g.parent < -1 || g.parent >= i) return false;
        for (int k = 0; k < i; ++k) {
            if (d.groups[k].id == g.id) return false;
        }
    }
    if (d.paramGroup != nullptr && d.numParams > 0) {
        for (int p = 0; p < d.numParams; ++p) {
            // Entries are one-based with 0 for the top level, so a value equal to numGroups is
            // still valid.
            if (d.paramGroup[p] > d.numGroups) return false;
        }
    }
    return true;
}

namespace {

constexpr int kMaxPathDepth = 32;

void appendText(char* buffer, unsigned long size, unsigned long& length, const char* text) {
    if (text == nullptr) return;
    unsigned long n = std::strlen(text);
    // Needs size >= 1 and length <= size - 1, or this subtraction wraps. One byte stays reserved
    // for the terminator.
    unsigned long room = size - 1 - length;
    if (n > room) n = static_cast<unsigned long>(qk::utf8::wholeLength(text, static_cast<int>(room)));
    std::memcpy(buffer + length, text, n);
    length += n;
    buffer[length] = 0;
}

} // namespace

void paramGroupPath(const PluginDescriptor& d, int group, char* buffer, unsigned long size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = 0;
    if (group < 0 || group >= d.numGroups || d.groups == nullptr) return;
    int chain[kMaxPathDepth];
    int depth = 0;
    // Parents are earlier indices, so the walk strictly descends; the depth
    // cap guards tables that were never validated.
    for (int g = group; g >= 0 && g < d.numGroups && depth < kMaxPathDepth; g = d.groups[g].parent) {
        chain[depth++] = g;
        if (d.groups[g].parent >= g) break;
    }
    unsigned long length = 0;
    // The chain was collected from the group up to its root, so it is written backwards.
    for (int k = depth - 1; k >= 0; --k) {
        appendText(buffer, size, length, d.groups[chain[k]].name);
        if (k > 0) appendText(buffer, size, length, " / ");
    }
}

} // namespace zra
