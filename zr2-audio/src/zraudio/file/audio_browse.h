#pragma once

#include "qk/string/immutable_string.h"
#include "zradevice/buffer_view.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

// ".wav", ".aif", ".aiff", ".mp3", ".ogg" or ".flac", ignoring ASCII case.
bool isAudioFileName(std::string_view name);
// ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tga" or ".psd", ignoring ASCII case.
bool isImageFileName(std::string_view name);

namespace list_audio_folder {
constexpr uint32_t kAudioFiles = 1;
constexpr uint32_t kImageFiles = 2;
} // namespace list_audio_folder

// Appends the subfolders and the files the flags select (full paths); each
// call sorts only what it appended, by bytes.
void listAudioFolder(char const* folder, std::vector<qk::ImmutableString>& folders,
                     std::vector<qk::ImmutableString>& files, uint32_t flags);

// Copies frames [startFrame, ...) of interleaved samples into a planar view;
// a destination channel beyond the source's takes the last source channel.
// Frames outside the source are zero; hasData is left alone.
void copyInterleavedFloat(BufferView<float>& dest, float const* samples, uint32_t numChannels,
                          int64_t totalFrames, int64_t startFrame);

} // namespace zr
