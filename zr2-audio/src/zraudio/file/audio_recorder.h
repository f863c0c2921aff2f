#pragma once

#include "zradevice/audio_stream_status.h"
#include "zradevice/buffer_view.h"
#include "zraudio/device/audio_block_sink.h"
#include "zraudio/device/audio_listener.h"
#include "zraudio/device/multi_client_thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zr {

class File;
class FilePath;
class ThreadedAudioFileWriter;

// Records the incoming stream to a 32-bit float WAV, one file per take. Disk
// I/O happens on writerThread via a ThreadedAudioFileWriter. On the audio
// side the mutex is only try-locked: if the writer's ring is full the block
// is added to droppedFrames; if start/stop holds the lock the block is
// ignored without counting. The frame counters are atomics, safe to read
// anywhere.
class AudioRecorder : public AudioListener, public AudioBlockSink {
    ZR_TYPED_OBJECT(AudioRecorder, AudioListener)

public:
    static constexpr uint32_t kRingFrames = 32768;

    AudioRecorder();
    ~AudioRecorder() override;

    // False until the stream's format is known, or when the file or its
    // writer cannot be made.
    bool startRecording(FilePath& path);
    void stopRecording();
    bool recording() const { return activeWriter.load() != nullptr; }
    uint64_t currentFrames() const { return framesWritten.load(); }
    uint64_t droppedFrames() const { return framesDropped.load(); }
    double currentTime() const;
    int sampleRate() const { return streamSampleRate.load(); }
    int channels() const { return streamChannels.load(); }

    void onAudioData(BufferView<float const> const& block, double time, AudioStreamStatus status) override;
    void onAudioStart(int sampleRate, int channels) override;
    void onAudioStop() override;
    void onAudioError(AudioErrorType error) override;

    int sinkChannels() const override { return channels(); }
    void sinkBlock(BufferView<float const> const& block) override { onAudioData(block, 0.0, 0); }

private:
    void endTake();

    std::unique_ptr<File> file;
    std::unique_ptr<ThreadedAudioFileWriter> writer;
    std::atomic<ThreadedAudioFileWriter*> activeWriter{nullptr};
    std::mutex mutex;
    MultiClientThread writerThread;
    std::atomic<uint64_t> framesWritten{0};
    std::atomic<uint64_t> framesDropped{0};
    std::atomic<int> streamSampleRate{0};
    std::atomic<int> streamChannels{0};
};

} // namespace zr
