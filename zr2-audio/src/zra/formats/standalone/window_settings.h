#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zra {

// "window.zra": 12 bytes, little-endian: magic 'ZRAW', version 1, the
// keep-on-top byte, three zero bytes.
constexpr uint32_t kWindowSettingsMagic = 0x5A524157;
constexpr uint32_t kWindowSettingsVersion = 1;
constexpr size_t kWindowSettingsSize = 12;

void encodeWindowSettings(bool keepOnTop, unsigned char (&out)[kWindowSettingsSize]);
// The keep-on-top state, or none for a record of another size, magic or
// version.
std::optional<bool> decodeWindowSettings(const unsigned char* data, size_t size);

// The file of the named plug-in; reading gives none when it is missing or
// not a valid record.
bool saveWindowSettingsFile(const char* pluginName, bool keepOnTop, std::string* problem = nullptr);
std::optional<bool> loadWindowSettingsFile(const char* pluginName, std::string* problem = nullptr);

} // namespace zra
