#pragma once

#include "zradevice/buffer_view.h"
#include "zradevice/sample_buffer.h"
#include "zraudio/device/buffer_access_control.h"
#include "zraudio/device/thread_client.h"
#include "zraudio/file/audio_file_writer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zr {

class MultiClientThread;

// Real-time-safe recording: `write` on the audio thread only copies into a
// lock-free ring. A ThreadClient on a MultiClientThread empties the ring into
// the AudioFileWriter and flushes the header every `flushInterval` frames,
// so an interrupted recording still opens. The destructor writes out the
// remaining frames and closes the file; no `write` may be in flight by then.
class ThreadedAudioFileWriter {
public:
    class Buffer : public ThreadClient {
    public:
        Buffer(MultiClientThread& thread, std::unique_ptr<AudioFileWriter> writer, uint32_t bufferFrames);
        ~Buffer() override;

        // Audio thread: a block is taken whole or not at all.
        bool write(BufferView<float const> const& block);
        void setFlushInterval(uint32_t frames) { flushInterval = frames; }
        // Worker thread: seconds until the next turn.
        double writeToFile();
        double onProcess(std::atomic<bool>& stop) override;

        uint32_t getTotalFrames() const { return totalFrames; }

    private:
        MultiClientThread& thread;
        std::unique_ptr<AudioFileWriter> writer;
        BufferAccessControl access;
        SampleBuffer<float> ring;
        uint32_t numChannels = 0;
        uint32_t flushInterval = 1024;
        uint32_t framesSinceFlush = 0;
        uint32_t totalFrames = 0;
    };

    ThreadedAudioFileWriter(std::unique_ptr<AudioFileWriter> writer, MultiClientThread& thread,
                            uint32_t bufferFrames);
    ~ThreadedAudioFileWriter();
    ThreadedAudioFileWriter(ThreadedAudioFileWriter const&) = delete;
    ThreadedAudioFileWriter& operator=(ThreadedAudioFileWriter const&) = delete;

    bool write(BufferView<float const> const& block) { return buffer->write(block); }
    // A plain store meant for the owner's thread.
    void setFlushInterval(int frames) { buffer->setFlushInterval(uint32_t(frames < 0 ? 0 : frames)); }

private:
    std::unique_ptr<Buffer> buffer;
};

} // namespace zr
