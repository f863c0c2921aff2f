#pragma once

#include "zradevice/port_link_memory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zra {

// "connections.zra", beside "audio.zra": the links the user made between
// the program's ports and other programs', to be made again at the next
// start. Little-endian: magic 'ZRAL', a version, then
// - version 1: the links of one client: their number, then each link as a
//   byte giving the number of the other port's names (1 to 3) and
//   NUL-terminated texts: our port's short name, then the other port's
//   full name and aliases;
// - version 2: the number of clients, then for each its name
//   (NUL-terminated) and its links as in version 1, where a link of no
//   names stands for a port the user left without links.
// Each copy of the program reads and writes only the links of the client
// name it runs under; a version 1 record holds those of the first copy.
constexpr uint32_t kLinkSettingsMagic = 0x5A52414C;
constexpr uint32_t kLinkSettingsVersion = 1;
constexpr uint32_t kLinkBookVersion = 2;
constexpr size_t kMaxSavedLinks = 256;
constexpr size_t kMaxSavedClients = 16;
constexpr size_t kMaxLinkSettingsBytes = 256 * 1024;

std::vector<unsigned char> encodeLinkSettings(const std::vector<zr::PortLink>& links);
// False for a record of another magic or version, or one cut short.
bool decodeLinkSettings(const unsigned char* data, size_t size, std::vector<zr::PortLink>& out);

std::vector<unsigned char> encodeLinkBook(const std::vector<zr::ClientLinks>& clients);
// Either version; the links of a version 1 record are `firstClient`'s.
bool decodeLinkBook(const unsigned char* data, size_t size, const char* firstClient,
                    std::vector<zr::ClientLinks>& out);

// A file in place that this version cannot read (a later version's, one
// cut short) is never written over: loading or saving first sets it aside
// beside itself ("connections.zra.unreadable", then "...unreadable2" and
// on, never over an earlier one, and not again where an earlier copy holds
// the same bytes: that one stands for it) and says so in `problem`.

// Replaces the links of `own.client` in the file and keeps every other
// client's as the file holds them now; copies of the program that save at
// once take turns (a lock on the settings folder). False, saving nothing,
// where an unreadable file could not be set aside; `problem` may be set
// on success too (a file set aside).
bool saveLinkSettingsFile(const char* pluginName, const char* firstClient, const zr::ClientLinks& own,
                          std::string* problem = nullptr);
// None remembered for a missing or unreadable file.
std::vector<zr::ClientLinks> loadLinkSettingsFile(const char* pluginName, const char* firstClient,
                                                  std::string* problem = nullptr);

} // namespace zra
