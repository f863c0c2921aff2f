/*
 * Keeps a ring filled with upcoming source frames, so that the audio callback only copies memory
 * while a worker does the reading. The filling side advances writePosition and publishes each
 * finished chunk through validEnd; the callback copies up to there and advances readPosition. A
 * seek stores the new position and raises seekRequests, and the callback stays silent until that
 * count has been copied into seeksHandled.
 */
#include "zraudio/file/buffering_audio_source.h"

#include "zraudio/device/multi_client_thread.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {
constexpr double kStarvedRetrySeconds = 0.005;
} // namespace

BufferingAudioSource::BufferingAudioSource(PositionableAudioSource* source, bool ownsSource,
                                           MultiClientThread& thread, int bufferSize, uint32_t maxNumChannels)
    : source(source), ownsSource(ownsSource), thread(thread),
      numChannels(maxNumChannels == 0 ? 1 : std::min(maxNumChannels, 2u)),
      bufferSize(uint32_t(std::max(bufferSize, kMinBufferFrames))) {
    ring.allocData(numChannels, this->bufferSize, true);
}

BufferingAudioSource::~BufferingAudioSource() {
    leaveThread();
    if (ownsSource) delete source;
    ring.freeData();
}

void BufferingAudioSource::leaveThread() {
    if (!isClient) return;
    thread.removeClient(this);
    isClient = false;
}

void BufferingAudioSource::prepareToPlay(int blockSize, double sampleRate) {
    // Leaving the thread comes first because reposition and fillAhead change writePosition, which
    // is not atomic and which onProcess uses too.
    leaveThread();
    if (source) source->prepareToPlay(blockSize, sampleRate);
    reposition();
    fillAhead();
    thread.addClient(this);
    isClient = true;
}

void BufferingAudioSource::releaseResources() {
    leaveThread();
    if (source) source->releaseResources();
}

void BufferingAudioSource::setNextReadPosition(int64_t frame) {
    // The position is stored before the count is raised, so a worker that sees the new count also
    // reads the new position.
    readPosition.store(std::max<int64_t>(frame, 0));
    seekRequests.fetch_add(1);
}

int64_t BufferingAudioSource::getTotalLength() const {
    return source ? source->getTotalLength() : 0;
}
bool BufferingAudioSource::isLooping() const {
    return source && source->isLooping();
}
void BufferingAudioSource::setLooping(bool shouldLoop) {
    if (source) source->setLooping(shouldLoop);
}

void BufferingAudioSource::reposition() {
    int32_t const request = seekRequests.load(std::memory_order_acquire);
    int64_t const position = readPosition.load();
    if (source) source->setNextReadPosition(position);
    writePosition = position;
    validEnd.store(position);
    // Stored last, so that once the counts match, validEnd already belongs to the new position. A
    // seek arriving meanwhile leaves them unequal and brings another reposition.
    seeksHandled.store(request);
}

int64_t BufferingAudioSource::fillAhead() {
    if (source == nullptr) return 0;
    int64_t const target = readPosition.load() + bufferSize;
    int64_t const total = source->isLooping() ? 0 : source->getTotalLength();
    bool const bounded = total > 0;
    totalLength.store(bounded ? total : -1);
    int64_t produced = 0;
    while (writePosition < target && (!bounded || writePosition < total)) {
        // A chunk stops at the ring's edge so that the source fills contiguous memory. With a ring
        // of 1024, writePosition 1000 and target 1500, it takes 24 frames, then 476 from slot 0.
        int64_t chunk = std::min<int64_t>(target - writePosition, bufferSize - writePosition % bufferSize);
        if (bounded) chunk = std::min(chunk, total - writePosition);
        if (chunk < 1) break;
        BufferView<float> region = ring.subView(uint32_t(writePosition % bufferSize), uint32_t(chunk));
        ring.hasData = true;
        source->getNextAudioBlock(region);
        writePosition += chunk;
        produced += chunk;
        validEnd.store(writePosition, std::memory_order_release);
    }
    return produced;
}

double BufferingAudioSource::onProcess(std::atomic<bool>&) {
    if (seekRequests.load(std::memory_order_acquire) != seeksHandled.load()) reposition();
    // Nothing is read when the ring is full or the end is reached; the result is then 5 ms instead
    // of 0.
    return fillAhead() == 0 ? kStarvedRetrySeconds : 0.0;
}

void BufferingAudioSource::getNextAudioBlock(BufferView<float>& block) {
    uint32_t const n = block.numFrames;
    if (n == 0) return;
    int32_t const request = seekRequests.load(std::memory_order_acquire);
    if (request != seeksHandled.load(std::memory_order_acquire)) {
        block.clearIfHasData();
        return;
    }
    int64_t const p = readPosition.load();
    int64_t const e = validEnd.load(std::memory_order_acquire);
    int64_t const t = totalLength.load();
    uint32_t const available = uint32_t(std::clamp<int64_t>(e - p, 0, n));
    for (uint32_t c = 0; c < block.numChannels && c < 2; ++c) {
        float* out = block.channels[c];
        // A mono ring feeds both output channels.
        float const* in = ring.channels[std::min(c, numChannels - 1)];
        if (out == nullptr) continue;
        uint32_t const start = uint32_t(p % bufferSize);
        uint32_t const first = std::min(available, bufferSize - start);
        std::memcpy(out, in + start, size_t(first) * sizeof(float));
        std::memcpy(out + first, in, size_t(available - first) * sizeof(float));
    }
    block.zeroFrom(available);
    if (available > 0) block.hasData = true;
    if (seekRequests.load(std::memory_order_acquire) == request) {
        // Before the end, the position advances only by what was copied: 100 loaded frames of a
        // 256-frame block move it by 100. Once the end is loaded it moves by the full 256, so it
        // passes the length and AudioTransportSource can detect the finish.
        int64_t const advance = (t == -1 || e < t) ? available : n;
        int64_t expected = p;
        // The exchange fails if a seek has changed readPosition since it was loaded, so the seek's
        // position wins.
        readPosition.compare_exchange_strong(expected, p + advance);
    } else {
        block.clearIfHasData();
    }
}

} // namespace zr
