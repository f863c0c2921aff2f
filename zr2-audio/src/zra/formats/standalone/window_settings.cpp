/*
 * Converts the keep-on-top choice to and from a fixed 12-byte record and stores it through the
 * shared settings file functions.
 */
#include "zra/formats/standalone/window_settings.h"

#include "zra/formats/standalone/settings_bytes.h"
#include "zra/formats/standalone/settings_files.h"

namespace zra {

void encodeWindowSettings(bool keepOnTop, unsigned char (&out)[kWindowSettingsSize]) {
    // Clears the bytes no field sets, which would otherwise carry the caller's uninitialised stack
    // memory into the file.
    for (auto& b : out)
        b = 0;
    // The low byte goes first, so 0x5A524157 is stored as 57 41 52 5A.
    putU32(out, kWindowSettingsMagic);
    putU32(out + 4, kWindowSettingsVersion);
    out[8] = keepOnTop ? 1 : 0;
}

std::optional<bool> decodeWindowSettings(const unsigned char* data, size_t size) {
    if (data == nullptr || size != kWindowSettingsSize) return std::nullopt;
    if (getU32(data) != kWindowSettingsMagic || getU32(data + 4) != kWindowSettingsVersion) return std::nullopt;
    // Any non-zero byte counts as on, though the encoder writes only 1.
    return data[8] != 0;
}

bool saveWindowSettingsFile(const char* pluginName, bool keepOnTop, std::string* problem) {
    unsigned char record[kWindowSettingsSize];
    encodeWindowSettings(keepOnTop, record);
    return writeSettingsFile(windowSettingsPath(pluginName).view(), record, sizeof record, problem);
}

std::optional<bool> loadWindowSettingsFile(const char* pluginName, std::string* problem) {
    const qk::ImmutableString path = windowSettingsPath(pluginName);
    unsigned char record[kWindowSettingsSize];
    if (!readFixedSizeFile(path.view(), record, sizeof record, problem)) return std::nullopt;
    const std::optional<bool> keepOnTop = decodeWindowSettings(record, sizeof record);
    // A failed read has already left its own reason; this covers a 12-byte file with the wrong
    // magic or version.
    if (!keepOnTop) noteUnreadableRecord(path.view(), problem);
    return keepOnTop;
}

} // namespace zra
