/*
 * Records the incoming audio stream to WAV takes. Stream callbacks hand blocks to a
 * ThreadedAudioFileWriter served by writerThread, while start and stop swap that writer under a
 * mutex. activeWriter is non-null only while a take accepts data.
 */
#include "zraudio/file/audio_recorder.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_file_writer.h"
#include "zraudio/file/threaded_audio_file_writer.h"

namespace zr {

namespace {
constexpr uint32_t kTakeBitsPerSample = 32;
} // namespace

AudioRecorder::AudioRecorder() {
    writerThread.start();
}

AudioRecorder::~AudioRecorder() {
    // The take must end while the thread that serves its writer is still running.
    endTake();
    writerThread.stop();
}

void AudioRecorder::endTake() {
    {
        std::lock_guard lock(mutex);
        activeWriter.store(nullptr);
    }
    // The audio thread cannot be inside the writer any more: it only touches
    // it while holding the mutex.
    writer.reset();
    // Goes after the writer, which holds a plain pointer to this File and closes it on
    // destruction.
    file.reset();
}

bool AudioRecorder::startRecording(FilePath& path) {
    // Any running take ends first, even if the new one then fails to start.
    endTake();
    int const rate = streamSampleRate.load();
    int const numChannels = streamChannels.load();
    if (rate <= 0 || numChannels <= 0) return false;
    FilePath const parent(path.getParent());
    if (!parent.empty()) makeDirTree(parent);
    auto newFile = std::make_unique<File>();
    if (!newFile->openWrite(path)) return false;
    WavFileFormat format;
    std::unique_ptr<AudioFileWriter> fileWriter(
        format.createWriter(newFile.get(), double(rate), uint32_t(numChannels), kTakeBitsPerSample));
    if (!fileWriter) {
        newFile->close();
        return false;
    }
    writer = std::make_unique<ThreadedAudioFileWriter>(std::move(fileWriter), writerThread, kRingFrames);
    file = std::move(newFile);
    framesWritten.store(0);
    framesDropped.store(0);
    // Published last, so the callback cannot see a writer before its file and counters are ready.
    std::lock_guard lock(mutex);
    activeWriter.store(writer.get());
    return true;
}

void AudioRecorder::stopRecording() {
    endTake();
}

double AudioRecorder::currentTime() const {
    int const rate = streamSampleRate.load();
    // 120000 frames at 48000 give 2.5 seconds; once the stream stops the rate is 0 and so is the
    // result.
    return rate > 0 ? double(framesWritten.load()) / double(rate) : 0.0;
}

void AudioRecorder::onAudioData(BufferView<float const> const& block, double, AudioStreamStatus) {
    // Trying the lock keeps the audio callback from waiting on a take change; holding it keeps the
    // writer alive during write.
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    ThreadedAudioFileWriter* active = activeWriter.load();
    if (active == nullptr) return;
    if (active->write(block))
        framesWritten.fetch_add(block.numFrames);
    else
        framesDropped.fetch_add(block.numFrames);
}

void AudioRecorder::onAudioStart(int rate, int numChannels) {
    // The rate is stored last and startRecording reads it first, so a start that sees the first
    // positive rate also sees the channel count.
    streamChannels.store(numChannels);
    streamSampleRate.store(rate);
}

void AudioRecorder::onAudioStop() {
    endTake();
    streamChannels.store(0);
    streamSampleRate.store(0);
}

void AudioRecorder::onAudioError(AudioErrorType) {
    onAudioStop();
}

} // namespace zr
