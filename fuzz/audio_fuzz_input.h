#pragma once

// Serves one fuzz input as a file of the virtual file system and reads it
// through an audio file reader from start to end, in blocks of a size taken
// from the input, with a few reads outside the stream.
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/file/audio_file_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fuzz_audio {

// Never read more than this many frames of one input from its start; a long
// stream is sampled once more around its middle and at its end instead.
constexpr int64_t kMaxFramesRead = 1 << 20;

inline void readThrough(zr::AudioFileReader& reader, uint32_t blockFrames,
                        int64_t maxFramesRead = kMaxFramesRead) {
    std::vector<float> left(blockFrames), right(blockFrames);
    zr::BufferView<float> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = blockFrames;
    int64_t const end = std::min(reader.lengthInSamples, maxFramesRead);
    for (int64_t start = -int64_t(blockFrames); start < end + blockFrames; start += blockFrames)
        reader.read(view, start);
    reader.read(view, reader.lengthInSamples / 2);
    reader.read(view, reader.lengthInSamples - 1);
    view.numChannels = 1;
    reader.read(view, 0);
}

template <typename MakeReader>
void withInputFile(uint8_t const* data, size_t size, MakeReader makeReader,
                   int64_t maxFramesRead = kMaxFramesRead) {
    auto* memory = new zr::MemoryFileSystem();
    memory->addFile("/fuzz/input", data, size);
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    vfs.registerFileSystem(memory, zr::VirtualFileSystem::kMemoryId);
    {
        zr::File file;
        if (file.openRead(zr::FilePath("/fuzz/input"))) {
            std::unique_ptr<zr::AudioFileReader> reader(makeReader(&file));
            uint32_t const blockFrames = size > 0 ? 1 + data[size - 1] * 7u : 64u;
            if (reader) readThrough(*reader, blockFrames, maxFramesRead);
        }
    }
    vfs.unregisterFileSystem(memory);
    delete memory;
}

} // namespace fuzz_audio
