#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::e2e {

// One block of the instrument: wall-clock and thread CPU time of the
// instance's process call, and the involuntary context switches the audio
// thread took meanwhile (the scheduler ran something else on its core).
struct BlockTime {
    int64_t wallNs = 0;
    int64_t cpuNs = 0;
    long preempted = 0;
    uint32_t frames = 0;
    // Offline only: circuit solves that needed the rescue path or did not
    // converge during the block.
    int64_t solverRescues = 0;
};

struct BlockSummary {
    double meanUs = 0, p99Us = 0, maxUs = 0;
    size_t worst = 0; // index of the longest block
};
// Of one field of the blocks (wall or CPU time).
BlockSummary summarize(const std::vector<BlockTime>& blocks, bool cpu);

// Per block, each graph node's CPU time (nanoseconds), and the nodes' names.
struct NodeTimes {
    std::vector<std::vector<int64_t>> ns;
    std::vector<std::string> names;
};

// The instrument's instance in a JACK client of the process's default
// server, through the audio device and driver the standalone program uses,
// holding one note (full velocity) for `seconds` from the first block on.
// Empty when no stream started.
std::vector<BlockTime> timeBlocksInJackCallback(uint8_t note, double seconds, NodeTimes& nodes);

// The same instance set up the same way (48 kHz, `blockFrames`), run
// offline on this thread holding the note.
std::vector<BlockTime> timeBlocksOffline(uint8_t note, double seconds, uint32_t blockFrames, NodeTimes& nodes);

} // namespace orvane::e2e
