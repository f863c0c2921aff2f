#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Gives each device key (a JACK client name) a small id that stays the same
// for the life of the process, so that a device keeps its id when it comes
// back. Ids start at 1; 0 means none.
class AudioDeviceIdTable {
public:
    uint32_t idFor(std::string_view key);
    char const* keyFor(uint32_t id) const; // null for an unknown id

private:
    struct Entry {
        uint64_t hash;
        std::string key;
    };
    std::vector<Entry> entries;
};

} // namespace zr
