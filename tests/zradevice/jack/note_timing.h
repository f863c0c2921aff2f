#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zrtest {

// How the test's clients stand to a program in the server's graph, each
// made by the order in which its connections are made: the server runs a
// client after the clients that feed it, and of a loop the connection made
// last counts for nothing.
enum class ClientOrder {
    PlayerFirst,      // player -> program, then program -> recorder
    RecorderFirst,    // program -> recorder, then player -> program
    InputAfterSound,  // a client fed by the program's sound feeds its MIDI input
    InputBeforeSound, // the same client, its MIDI joined before its sound
    PlayerAfterSound, // the player takes the program's sound before it plays in
};

char const* clientOrderName(ClientOrder order);

// Levels a take is read by: a voice sounds once a sample passes kSounding
// (-80 dBFS) and is quiet below kSilent; a probe waits kQuietFrames of
// quiet first, so the last note's tail is gone. From a note-on to its first
// sound takes a voice a few frames (kFewFrames); a note read a period late
// takes a period more.
constexpr float kSounding = 1e-4f;
constexpr float kSilent = 1e-5f;
constexpr uint32_t kQuietFrames = 4800;
constexpr int64_t kFewFrames = 32;

// One timed MIDI message, its frame counted from the first period of a
// take.
struct TimedNote {
    uint32_t frame = 0;
    uint8_t bytes[3] = {};
};

// A note-on at `frame` and its note-off `length` frames later.
std::vector<TimedNote> noteAt(uint32_t frame, uint32_t length, uint8_t key);

// Where in a period the probes' notes start: its first two frames, a third
// and half of the way in, and its last two.
std::vector<uint32_t> probeOffsets(uint32_t period);

// Notes 16 frames long across the ends of periods, one every other period
// from 8 frames before a period's end, each on a key of its own (36 up, 48
// keys), over `frames`: a note left on sounds on under the later ones.
std::vector<TimedNote> shortNotesAcrossPeriodEnds(uint32_t period, uint32_t frames);

// A probe's answer when no silence came first or the take did not end.
constexpr int64_t kNoTake = -2;

// What a take of short notes across order flips found.
struct FlipTake {
    bool ended = false; // the notes went out and the flips were made
    int flips = 0;
    bool quiet = false; // no note sounded on after the last
    std::string report; // what the wait for quiet heard
};

// A program's MIDI input and first audio output, and the test's clients
// around it: a player with a MIDI output (and an audio input that may put it
// after the program), a recorder of the program's sound, and an order client
// (audio in, MIDI out that plays nothing). From the first take or wait for
// silence on the server freewheels, so no client misses a period on a
// loaded machine, and the periods keep the server's frame clock; a switch
// back to real time was seen to lose a period's notes.
class NoteTiming {
public:
    NoteTiming();
    ~NoteTiming();
    NoteTiming(NoteTiming const&) = delete;
    NoteTiming& operator=(NoteTiming const&) = delete;

    bool isOpen() const { return player && recorder && orderer; }
    // Removes the joins of an earlier order and makes `order`'s, one by one,
    // each once the server shows the one before; false when one failed.
    bool join(ClientOrder order, std::string const& midiInput, std::string const& audioOutput);
    // The order client's joins alone, undone or made again in the order
    // of InputAfterSound (`afterSound`) or InputBeforeSound, while the
    // player and the recorder stay joined.
    bool unlinkOrderer();
    bool linkOrderer(bool afterSound);
    // The first port of that type and direction that is neither the
    // server's nor the test's: the program's.
    std::string programPort(char const* type, unsigned long flags) const;

    // Plays `notes` from the first period after the call and waits until
    // the last has gone out and `tailFrames` more have passed. The frame of
    // the first sample above `threshold` the recorder heard from then on,
    // counted as the notes are, or -1; false when the take did not end.
    bool play(std::vector<TimedNote> notes, uint32_t tailFrames, float threshold, int64_t& firstSound);
    // One probe: after kQuietFrames of silence, a note at `offset` of a
    // period held `length` frames, the take two periods and that quiet
    // beyond it. Frames from the note-on to its first sound (kSounding), -1
    // when it was not heard, kNoTake.
    int64_t latency(uint32_t offset, uint32_t length, uint8_t key);
    // The same in two steps, so that the joins may change while it plays.
    bool begin(std::vector<TimedNote> notes, float threshold);
    bool finish(uint32_t tailFrames, int64_t& firstSound);
    // True from begin until the last note has gone out.
    bool playing() const { return armed.load() && !sentAll.load(); }
    // Short notes across period ends over `frames` while the order client
    // comes and goes on either side of the program, then the wait for
    // quiet.
    FlipTake flipTake(uint32_t frames);
    // Whether, since it began to freewheel, the server told of an
    // unfinished graph (from then on it runs the clients out of turn), or
    // since the take began, it ran a cycle without the player or the
    // recorder: such a take tells nothing of the program.
    bool stalled() const;
    // Waits (bounded) until the recorder has heard `frames` frames in a row
    // no louder than `threshold`.
    bool quietFor(uint32_t frames, float threshold);
    // The loudest sample of the recorder's last quiet stretch.
    float lastPeak() const { return recentPeak.load(); }
    // What the last quietFor heard: the frames since it began, the quiet
    // ones in a row, the peak of its last loud period, the server's stalls.
    std::string quietReport() const;
    // Back to real time: before the program ends, since a client that
    // closed while the server freewheeled was seen to hang another's close.
    bool rest();
    uint32_t period() const;

private:
    static int playerEntry(jack_nframes_t frames, void* self);
    static int recorderEntry(jack_nframes_t frames, void* self);
    static int ordererEntry(jack_nframes_t frames, void* self);
    static void freewheelEntry(int starting, void* self);
    bool connect(char const* from, char const* to);
    bool settle();
    void disconnectAll();
    bool freewheel(bool on);
    bool startWheeling();
    bool retake(std::vector<TimedNote> const& notes);
    void markTake() { skipsAtTake.store(skips.load()); }
    static void countSkip(std::atomic<uint64_t>& last, uint64_t now, jack_nframes_t frames, std::atomic<uint64_t>& skips);

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_client_t* orderer = nullptr;
    jack_port_t* playerOut = nullptr;
    jack_port_t* playerIn = nullptr;
    jack_port_t* recorderIn = nullptr;
    jack_port_t* ordererIn = nullptr;
    jack_port_t* ordererOut = nullptr;
    std::string midiInput, audioOutput; // the program's, as last joined
    std::vector<TimedNote> pending; // read by the player while armed
    size_t nextNote = 0;
    std::atomic<bool> armed{false};
    std::atomic<uint64_t> startFrame{0};
    std::atomic<bool> started{false};
    std::atomic<bool> sentAll{false};
    std::atomic<uint64_t> lastNoteFrame{0};
    // The recorder: the first loud frame (server clock) once listening,
    // the frames heard in a row at or below the quiet threshold.
    std::atomic<bool> listening{false};
    std::atomic<float> loudAbove{1.0f};
    std::atomic<int64_t> loudFrame{-1};
    std::atomic<float> quietAt{0.0f};
    std::atomic<uint64_t> quietFrames{0};
    std::atomic<uint64_t> heardUntil{0};
    std::atomic<float> recentPeak{0.0f};
    std::atomic<float> loudPeak{0.0f};
    std::atomic<uint64_t> quietFrom{0};
    std::atomic<bool> wheeling{false};
    std::atomic<uint64_t> stallsAtWheel{0};
    // Cycles the player or the recorder did not get, as their frame times
    // tell.
    std::atomic<uint64_t> playerLast{0}, recorderLast{0}, skips{0}, skipsAtTake{0};

};

} // namespace zrtest
