/*
 * Finds a key by linear scan and uses its position plus one as the id; entries are only appended,
 * so ids never shift.
 */
#include "zradevice/audio_device_id_table.h"

namespace zr {

namespace {
uint64_t fnv1a(std::string_view key) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}
} // namespace

uint32_t AudioDeviceIdTable::idFor(std::string_view key) {
    uint64_t const hash = fnv1a(key);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].hash == hash && entries[i].key == key) return uint32_t(i + 1);
    entries.push_back({hash, std::string(key)});
    return uint32_t(entries.size());
}

// The pointer holds only until idFor adds a key, which may move the strings.
char const* AudioDeviceIdTable::keyFor(uint32_t id) const {
    if (id == 0 || id > entries.size()) return nullptr;
    return entries[id - 1].key.c_str();
}

} // namespace zr
