#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zra {

// What the preset selector keeps in the instance's editor state, so that a
// restored instance shows the same preset with the same changed mark: the
// loaded row, the user preset's file (rows move when files come and go) and
// the values the preset was loaded with.
struct PresetBankState {
    int32_t row = -1;
    std::string userPath; // empty for a factory program or none
    std::vector<float> snapshot;
};

std::vector<unsigned char> encodePresetBankState(const PresetBankState& state);
// False for anything another writer left there or a cut record.
bool decodePresetBankState(const std::vector<unsigned char>& bytes, PresetBankState& out);

} // namespace zra
