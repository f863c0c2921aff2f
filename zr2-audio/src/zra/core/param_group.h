#pragma once

#include <cstdint>

namespace zra {

struct PluginDescriptor;

// A folder of parameters as hosts show it (units, groups). Parents always
// come earlier in the descriptor's table, so a path walk terminates.
struct ParamGroup {
    int32_t id;     // at least 1, unique
    int16_t parent; // position of the enclosing group in the table; -1 = none
    const char* name;
};

bool paramGroupsValid(const PluginDescriptor& d);

// Writes "Top / Middle / Group" (truncated, always terminated); empty for a
// group index outside the table.
void paramGroupPath(const PluginDescriptor& d, int group, char* buffer, unsigned long size);

} // namespace zra
