#pragma once

#include "zradevice/port_link_memory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zra {

// "connections.zra", beside "audio.zra": the links the user made between
// the program's ports and other programs', to be made again at the next
// start. Little-endian: magic 'ZRAL', version 1, the number of links, then
// each link as a byte giving the number of the other port's names (1 to
// 3) and NUL-terminated texts: our port's short name, then the other
// port's full name and aliases.
constexpr uint32_t kLinkSettingsMagic = 0x5A52414C;
constexpr uint32_t kLinkSettingsVersion = 1;
constexpr size_t kMaxSavedLinks = 256;
constexpr size_t kMaxLinkSettingsBytes = 256 * 1024;

std::vector<unsigned char> encodeLinkSettings(const std::vector<zr::PortLink>& links);
// False for a record of another magic or version, or one cut short.
bool decodeLinkSettings(const unsigned char* data, size_t size, std::vector<zr::PortLink>& out);

bool saveLinkSettingsFile(const char* pluginName, const std::vector<zr::PortLink>& links,
                          std::string* problem = nullptr);
// None remembered for a missing or unreadable file.
std::vector<zr::PortLink> loadLinkSettingsFile(const char* pluginName, std::string* problem = nullptr);

} // namespace zra
