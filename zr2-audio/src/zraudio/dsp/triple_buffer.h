#pragma once

#include <mutex>
#include <vector>

namespace zr {

// One analysed spectrum: bin k at k · sampleRate / fftSize, in dB.
struct FFTResult {
    std::vector<float> magnitudes;
    double sampleRate = 44100.0;
    int fftSize = 512;
};

// Hands spectra from one producer thread to one consumer thread. The
// producer fills writeSlot() unlocked and publishes it; the consumer swaps
// and reads the display slot unlocked until its next successful swap. A
// spectrum published twice before a swap replaces the older one, and the
// display never sees a half-written slot. Only the index swaps and the flag
// take the mutex.
class TripleBuffer {
public:
    // Producer side.
    FFTResult& writeSlot() { return slots[writeIndex]; }
    void publishWriteBuffer();

    // Consumer side: the slot just published, or null when nothing new came.
    bool hasNewData();
    FFTResult* swapDisplayBuffer();

private:
    FFTResult slots[3];
    int writeIndex = 0;
    int readyIndex = 1;
    int displayIndex = 2;
    bool newData = false;
    std::mutex mutex;
};

} // namespace zr
