/*
 * Moves recorded audio from the audio thread to a file through a ring of planar floats. The audio
 * thread copies a block in with write, and the client thread calls onProcess, which takes frames
 * out with writeToFile and hands them to the file writer. Both sides meet in the access object: a
 * begin call yields up to two regions of the ring, and the matching end call gives them over to
 * the other side.
 */
#include "zraudio/file/threaded_audio_file_writer.h"

#include "zraudio/device/multi_client_thread.h"

#include <cstring>

namespace zr {

namespace {
constexpr double kIdleTurnSeconds = 0.01;
} // namespace

ThreadedAudioFileWriter::Buffer::Buffer(MultiClientThread& thread,
                                        std::unique_ptr<AudioFileWriter> fileWriter, uint32_t bufferFrames)
    : thread(thread), writer(std::move(fileWriter)), access(int32_t(bufferFrames)) {
    numChannels = writer ? writer->numChannels() : 0;
    ring.allocData(numChannels, bufferFrames + 1, true);
    // The ring's flag is set once here rather than by each side as it goes:
    // both threads would otherwise write it, and the views cut from the ring
    // for the file writer must say that they hold samples.
    ring.hasData = true;
    // Registered last, because the thread may call onProcess from here on and needs the ring and
    // channel count ready.
    thread.addClient(this);
}

ThreadedAudioFileWriter::Buffer::~Buffer() {
    // Taken off the thread before the drain, since writeToFile and its counters have no lock
    // against two callers.
    thread.removeClient(this);
    while (access.numReady() > 0)
        writeToFile();
    ring.freeData();
    writer.reset();
}

bool ThreadedAudioFileWriter::Buffer::write(BufferView<float const> const& block) {
    if (block.numFrames == 0) return true;
    BufferAccessControl::Accessible room;
    access.beginWrite(int32_t(block.numFrames), room);
    if (uint32_t(room.total()) < block.numFrames) return false;
    for (uint32_t c = 0; c < numChannels && c < 2; ++c) {
        float const* source = block.channels[c < block.numChannels ? c : 0];
        if (source == nullptr || ring.channels[c] == nullptr) continue;
        // A block that meets the ring's end is split: with 128 frames and count1 of 100, the last
        // 28 go to start2.
        std::memcpy(ring.channels[c] + room.start1, source, size_t(room.count1) * sizeof(float));
        std::memcpy(ring.channels[c] + room.start2, source + room.count1,
                    size_t(room.count2) * sizeof(float));
    }
    access.endWrite(room.total());
    return true;
}

double ThreadedAudioFileWriter::Buffer::writeToFile() {
    BufferAccessControl::Accessible ready;
    access.beginRead(access.size() / 4, ready);
    if (ready.total() == 0) return kIdleTurnSeconds;
    if (writer) {
        for (auto [start, count] :
             {std::pair{ready.start1, ready.count1}, std::pair{ready.start2, ready.count2}}) {
            if (count <= 0) continue;
            BufferView<float> region = ring.subView(uint32_t(start), uint32_t(count));
            writer->write(region.asConst());
        }
    }
    // Released after the writer is done, because its views point straight into the ring.
    access.endRead(ready.total());
    totalFrames += uint32_t(ready.total());
    framesSinceFlush += uint32_t(ready.total());
    // A failed flush keeps the count, so the next turn that writes frames tries again.
    if (writer && flushInterval > 0 && framesSinceFlush >= flushInterval && writer->flush())
        framesSinceFlush = 0;
    return 0.0;
}

double ThreadedAudioFileWriter::Buffer::onProcess(std::atomic<bool>&) {
    return writeToFile();
}

ThreadedAudioFileWriter::ThreadedAudioFileWriter(std::unique_ptr<AudioFileWriter> writer,
                                                 MultiClientThread& thread, uint32_t bufferFrames)
    : buffer(std::make_unique<Buffer>(thread, std::move(writer), bufferFrames)) {}

ThreadedAudioFileWriter::~ThreadedAudioFileWriter() = default;

} // namespace zr
