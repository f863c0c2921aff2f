/*
 * Times, in frames of the JACK clock, how soon a program sounds after a note sent to it, and
 * whether it falls silent afterwards. The test thread fills a list of notes and arms it; the
 * player's process callback sends them while the recorder's callback measures the returning sound,
 * and both report through atomics that the test thread polls with a time limit. Connections are
 * made one by one, since their order decides where the program runs among the test's clients. A
 * take is begun, finished and then checked for missed cycles, and a spoilt one is repeated after
 * its keys are released.
 */
#include "note_timing.h"

#include "jack_server.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace zrtest {

// With frame 10 and length 16, the note-on falls at 10 and the note-off at 26. The pair comes out
// in time order, which the player's callback relies on.
std::vector<TimedNote> noteAt(uint32_t frame, uint32_t length, uint8_t key) {
    return {{frame, {0x90, key, 100}}, {frame + length, {0x80, key, 0}}};
}

// A period of 256 gives 0, 1, 85, 128, 254 and 255. The period must be at least 2, or the unsigned
// subtraction wraps.
std::vector<uint32_t> probeOffsets(uint32_t period) { return {0, 1, period / 3, period / 2, period - 2, period - 1}; }

// With a period of 256 and 4096 frames this makes 8 notes: the first sounds from 248 to 264, the
// second from 760 to 776. Fewer frames than two periods give an empty list, which begin refuses.
std::vector<TimedNote> shortNotesAcrossPeriodEnds(uint32_t period, uint32_t frames) {
    std::vector<TimedNote> notes;
    for (uint32_t n = 0; n < frames / (2 * period); ++n)
        for (TimedNote const& e : noteAt((2 * n + 1) * period - 8, 16, uint8_t(36 + n % 48))) notes.push_back(e);
    return notes;
}

namespace {

// Periods to let pass once the server shows a new connection, so that the
// graph it runs is the new one.
constexpr uint64_t kSettlePeriods = 8;

// Starts of freewheeling tried before a clean one is given up for.
constexpr int kWheelStarts = 8;

struct Join {
    char const* from;
    char const* to;
};

// The condition is tested before the clock, so one that already holds returns at once, even with
// no time left. The steady clock keeps the limit right when the system time is changed.
template <typename F> bool within(std::chrono::seconds limit, F&& done) {
    auto const until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

char const* clientOrderName(ClientOrder order) {
    switch (order) {
    case ClientOrder::PlayerFirst: return "PlayerFirst";
    case ClientOrder::RecorderFirst: return "RecorderFirst";
    case ClientOrder::InputAfterSound: return "InputAfterSound";
    case ClientOrder::InputBeforeSound: return "InputBeforeSound";
    case ClientOrder::PlayerAfterSound: return "PlayerAfterSound";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler that
    // checks switches can point out an enumerator added later.
    return "";
}

NoteTiming::NoteTiming() {
    player = openTestClient("timing_player");
    recorder = openTestClient("timing_recorder");
    orderer = openTestClient("timing_order");
    // Clients that did open stay set here; isOpen is false because one is missing, and the
    // destructor closes the rest.
    if (!player || !recorder || !orderer) return;
    playerOut = jack_port_register(player, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    playerIn = jack_port_register(player, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    recorderIn = jack_port_register(recorder, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ordererIn = jack_port_register(orderer, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ordererOut = jack_port_register(orderer, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // JACK takes callbacks only while a client is inactive, so they are set before jack_activate.
    jack_set_process_callback(player, &NoteTiming::playerEntry, this);
    jack_set_process_callback(recorder, &NoteTiming::recorderEntry, this);
    jack_set_process_callback(orderer, &NoteTiming::ordererEntry, this);
    jack_set_freewheel_callback(recorder, &NoteTiming::freewheelEntry, this);
    bool const ready = playerOut && playerIn && recorderIn && ordererIn && ordererOut && jack_activate(player) == 0 &&
                       jack_activate(recorder) == 0 && jack_activate(orderer) == 0;
    // Clearing the pointers makes isOpen false and keeps the destructor from closing the same
    // clients again.
    if (!ready) {
        for (jack_client_t** client : {&player, &recorder, &orderer}) {
            closeTestClient(*client);
            *client = nullptr;
        }
    }
}

NoteTiming::~NoteTiming() {
    rest();
    for (jack_client_t* client : {player, recorder, orderer})
        if (client) closeTestClient(client);
}

uint32_t NoteTiming::period() const { return recorder ? jack_get_buffer_size(recorder) : 0; }

// A connection that exists already counts as made. The wait matters because the caller's next
// connection must come after this one in the server's graph.
bool NoteTiming::connect(char const* from, char const* to) {
    int const rc = jack_connect(recorder, from, to);
    if (rc != 0 && rc != EEXIST) return false;
    jack_port_t* source = jack_port_by_name(recorder, from);
    return source && within(std::chrono::seconds(10), [&] { return jack_port_connected_to(source, to) != 0; });
}

// Old joins have to be gone before new ones are made: one left over would be reported as existing
// and keep its earlier place in the order.
void NoteTiming::disconnectAll() {
    jack_port_disconnect(player, playerOut);
    jack_port_disconnect(player, playerIn);
    jack_port_disconnect(recorder, recorderIn);
    jack_port_disconnect(orderer, ordererIn);
    jack_port_disconnect(orderer, ordererOut);
    within(std::chrono::seconds(10), [&] {
        for (jack_port_t* port : {playerOut, playerIn, recorderIn, ordererIn, ordererOut})
            if (jack_port_connected(port) != 0) return false;
        return true;
    });
}

// The request alone proves nothing: wheeling changes when the server calls freewheelEntry, and
// that is what is waited for.
bool NoteTiming::freewheel(bool on) {
    if (wheeling.load() == on) return true;
    if (jack_set_freewheel(recorder, on ? 1 : 0) != 0) return false;
    return within(std::chrono::seconds(10), [&] { return wheeling.load() == on; });
}

// jackd may begin to freewheel with a cycle of real time still unfinished:
// it then tells of an unfinished graph at every cycle while it runs the
// clients out of turn, and a client may read its input before it is written.
// Such a start is left and tried again.
bool NoteTiming::startWheeling() {
    if (wheeling.load()) return true;
    for (int attempt = 0; attempt < kWheelStarts; ++attempt) {
        // The count is taken before the switch, so that a stall told during the switch itself
        // shows up in the comparison below. It also stays as the baseline for stalled().
        stallsAtWheel.store(freewheelStalls());
        if (!freewheel(true) || !settle()) return false;
        if (freewheelStalls() == stallsAtWheel.load()) return true;
        if (!freewheel(false) || !settle()) return false;
    }
    return false;
}

// Progress is read from the recorder's own cycles, so a graph that has stopped running it times
// out. With a period of 256, heardUntil must move more than 2048 frames.
bool NoteTiming::settle() {
    uint64_t const from = heardUntil.load();
    return within(std::chrono::seconds(10), [&] { return heardUntil.load() > from + kSettlePeriods * period(); });
}

std::string NoteTiming::programPort(char const* type, unsigned long flags) const {
    if (!isOpen()) return {};
    std::vector<std::string> own{"system:"};
    // The names are asked of the server, which may have altered them to keep them unique. The
    // colon ends the prefix, so a program whose name merely begins like a test client's is not
    // passed over.
    for (jack_client_t* client : {player, recorder, orderer}) own.push_back(std::string(jack_get_client_name(client)) + ":");
    const char** names = jack_get_ports(recorder, nullptr, type, flags);
    std::string found;
    for (unsigned i = 0; names && names[i] && found.empty(); ++i) {
        std::string const name = names[i];
        if (std::none_of(own.begin(), own.end(), [&](std::string const& o) { return name.rfind(o, 0) == 0; }))
            found = name;
    }
    // The list belongs to the caller and is released with jack_free; the name found was copied out
    // before.
    if (names) jack_free(names);
    return found;
}

bool NoteTiming::unlinkOrderer() {
    jack_port_disconnect(orderer, ordererIn);
    jack_port_disconnect(orderer, ordererOut);
    bool const gone = within(std::chrono::seconds(10), [&] {
        return jack_port_connected(ordererIn) == 0 && jack_port_connected(ordererOut) == 0;
    });
    return gone && settle();
}

// Uses the ports stored by the last join, so join has to come first. The && makes the second
// connection wait until the first is visible, which is what gives the two orders their different
// graphs.
bool NoteTiming::linkOrderer(bool afterSound) {
    std::string const in = jack_port_name(ordererIn), out = jack_port_name(ordererOut);
    bool const linked = afterSound ? connect(audioOutput.c_str(), in.c_str()) && connect(out.c_str(), midiInput.c_str())
                                   : connect(out.c_str(), midiInput.c_str()) && connect(audioOutput.c_str(), in.c_str());
    return linked && settle();
}

bool NoteTiming::join(ClientOrder order, std::string const& midi, std::string const& audio) {
    if (!isOpen()) return false;
    disconnectAll();
    midiInput = midi;
    audioOutput = audio;
    char const* in = midiInput.c_str();
    char const* sound = audioOutput.c_str();
    std::string const playerOutName = jack_port_name(playerOut), playerInName = jack_port_name(playerIn);
    std::string const recorderName = jack_port_name(recorderIn);
    std::string const ordererInName = jack_port_name(ordererIn), ordererOutName = jack_port_name(ordererOut);
    // Join holds bare pointers, so the strings above must live until the last connection is made.
    Join const play{playerOutName.c_str(), in}, record{sound, recorderName.c_str()};
    Join const orderIn{sound, ordererInName.c_str()}, orderOut{ordererOutName.c_str(), in};
    Join const hearSound{sound, playerInName.c_str()};
    std::vector<Join> joins;
    switch (order) {
    case ClientOrder::PlayerFirst: joins = {play, record}; break;
    case ClientOrder::RecorderFirst: joins = {record, play}; break;
    case ClientOrder::InputAfterSound: joins = {play, record, orderIn, orderOut}; break;
    case ClientOrder::InputBeforeSound: joins = {play, record, orderOut, orderIn}; break;
    case ClientOrder::PlayerAfterSound: joins = {record, hearSound, play}; break;
    }
    for (Join const& j : joins)
        if (!connect(j.from, j.to)) return false;
    return settle();
}

// The result is reset here as well, since finish does not run when begin fails.
bool NoteTiming::play(std::vector<TimedNote> notes, uint32_t tailFrames, float threshold, int64_t& firstSound) {
    firstSound = -1;
    return begin(std::move(notes), threshold) && finish(tailFrames, firstSound);
}

int64_t NoteTiming::latency(uint32_t offset, uint32_t length, uint8_t key) {
    std::vector<TimedNote> const notes = noteAt(offset, length, key);
    for (int take = 0; take < kWheelStarts; ++take) {
        if (!startWheeling()) return kNoTake;
        // Marked after the switch to freewheeling, so that cycles lost during the switch are not
        // held against this take.
        markTake();
        int64_t sound = -1;
        // The tail counts from the note-off: with a period of 256 it is 512 + 4800 = 5312 frames,
        // enough for a late note to be heard.
        bool const taken = quietFor(kQuietFrames, kSilent) && play(notes, 2 * period() + kQuietFrames, kSounding, sound);
        // A stall is looked for before the answer is used, as even a missing sound may then be the
        // server's doing. A sound at frame 270 for a note at offset 255 gives 15.
        if (!stalled()) return !taken ? kNoTake : sound < 0 ? -1 : sound - int64_t(offset);
        if (!retake(notes)) break;
    }
    return kNoTake;
}

FlipTake NoteTiming::flipTake(uint32_t frames) {
    std::vector<TimedNote> const notes = shortNotesAcrossPeriodEnds(period(), frames);
    FlipTake take;
    for (int attempt = 0; attempt < kWheelStarts; ++attempt) {
        take = {};
        if (!startWheeling()) return take;
        markTake();
        if (!begin(notes, kSounding)) return take;
        bool flipped = true;
        // Flips go in fours: 0 joins the sound first, 1 unlinks, 2 joins the MIDI first, 3
        // unlinks. Each waits for the graph to settle, so the notes' length bounds how many fit. A
        // failed flip is still counted, then ends the loop.
        for (; flipped && playing(); ++take.flips)
            flipped = take.flips % 2 == 1 ? unlinkOrderer() : linkOrderer(take.flips % 4 == 0);
        int64_t sound = -1;
        // finish stands first so that it runs, and disarms the player, even after a failed flip.
        take.ended = finish(period(), sound) && flipped;
        take.quiet = take.ended && quietFor(kQuietFrames, kSilent);
        // Written before retake, which moves the baselines the report subtracts.
        take.report = quietReport();
        if (!stalled() || !retake(notes)) return take;
    }
    return take;
}

bool NoteTiming::stalled() const {
    return freewheelStalls() != stallsAtWheel.load() || skips.load() != skipsAtTake.load();
}

// With periods of 256, a cycle at 5000 must be followed by one at 5256; 5512 adds one skip,
// however many cycles the gap held. A last time of 0 means no cycle has been seen yet. The player
// and the recorder each keep their own last time but share the count.
void NoteTiming::countSkip(std::atomic<uint64_t>& last, uint64_t now, jack_nframes_t frames,
                           std::atomic<uint64_t>& skips) {
    uint64_t const before = last.exchange(now);
    if (before != 0 && now != before + frames) skips.fetch_add(1);
}

// Every key of the take is let go, in a fresh start of freewheeling.
bool NoteTiming::retake(std::vector<TimedNote> const& notes) {
    // Disarmed first, because the player reads the pending list while armed and play replaces it
    // below.
    armed.store(false);
    if (!freewheel(false) || !settle() || !startWheeling()) return false;
    std::vector<TimedNote> ends;
    // The mask drops the channel, leaving the note-ons. A lost cycle may have swallowed a
    // note-off, so each key gets another at frame 0.
    for (TimedNote const& note : notes)
        if ((note.bytes[0] & 0xF0) == 0x90) ends.push_back({0, {0x80, note.bytes[1], 0}});
    int64_t sound = -1;
    return play(ends, period(), kSounding, sound);
}

bool NoteTiming::begin(std::vector<TimedNote> notes, float threshold) {
    // The server tells of the switch as it begins it: a few periods pass
    // before the notes, so that none is played in one still run as before.
    if (!isOpen() || notes.empty() || !startWheeling()) return false;
    // The list and the flags are written before armed is stored with release; the player's acquire
    // load then sees them complete. Arming any earlier would let it read a list still being
    // changed.
    pending = std::move(notes);
    nextNote = 0;
    started.store(false);
    sentAll.store(false);
    loudFrame.store(-1);
    loudAbove.store(threshold);
    listening.store(true);
    armed.store(true, std::memory_order_release);
    return true;
}

bool NoteTiming::finish(uint32_t tailFrames, int64_t& firstSound) {
    firstSound = -1;
    uint32_t const last = pending.empty() ? 0 : pending.back().frame;
    // sentAll is tested first, since only then is startFrame known to be this take's. With a start
    // at 10000, a last note at 26 and a tail of 256, the recorder must reach 10282.
    bool const ended = within(std::chrono::seconds(60), [&] {
        return sentAll.load(std::memory_order_acquire) &&
               heardUntil.load() >= startFrame.load() + uint64_t(last) + tailFrames;
    });
    armed.store(false);
    listening.store(false);
    int64_t const loud = loudFrame.load();
    if (loud >= 0) firstSound = loud - int64_t(startFrame.load());
    return ended;
}

// Quiet is counted in whole periods from zero, so earlier silence does not help: 4800 frames at a
// period of 256 take 19 periods, or 4864 frames.
bool NoteTiming::quietFor(uint32_t frames, float threshold) {
    if (!startWheeling()) return false;
    quietAt.store(threshold);
    quietFrames.store(0);
    recentPeak.store(0.0f);
    loudPeak.store(0.0f);
    quietFrom.store(heardUntil.load());
    return within(std::chrono::seconds(20), [&] { return quietFrames.load() >= frames; });
}

// The recorder keeps running while the counters are read one after another, so the figures may
// differ by a cycle.
std::string NoteTiming::quietReport() const {
    return std::to_string(heardUntil.load() - quietFrom.load()) + " frames heard, the last " +
           std::to_string(quietFrames.load()) + " quiet; the last loud period's peak " +
           std::to_string(loudPeak.load()) + "; " + std::to_string(freewheelStalls() - stallsAtWheel.load()) +
           " unfinished cycles told since the server began to freewheel, " +
           std::to_string(skips.load() - skipsAtTake.load()) + " cycles the test's clients missed in the take";
}

bool NoteTiming::rest() { return !recorder || freewheel(false); }

int NoteTiming::playerEntry(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<NoteTiming*>(arg);
    void* midi = jack_port_get_buffer(self->playerOut, frames);
    // A MIDI output buffer must be cleared in every cycle, idle ones too, or stale events could go
    // out again.
    jack_midi_clear_buffer(midi);
    // Counted ahead of the idle return, so that the last time stays current between takes.
    countSkip(self->playerLast, jack_last_frame_time(self->player), frames, self->skips);
    if (!self->armed.load(std::memory_order_acquire) || self->sentAll.load(std::memory_order_relaxed)) return 0;
    uint64_t const now = jack_last_frame_time(self->player);
    if (!self->started.load(std::memory_order_relaxed)) {
        self->startFrame.store(now);
        self->started.store(true);
    }
    uint64_t const at = now - self->startFrame.load();
    std::vector<TimedNote> const& notes = self->pending;
    // Sends what falls before the end of this cycle. In the cycle that begins 256 frames into the
    // take, a note at 264 goes out at offset 8; one already past goes at 0. The list must be
    // sorted, as the cursor never goes back and JACK wants events in time order.
    while (self->nextNote < notes.size() && notes[self->nextNote].frame < at + frames) {
        TimedNote const& note = notes[self->nextNote++];
        jack_nframes_t const offset = note.frame > at ? jack_nframes_t(note.frame - at) : 0;
        // A program change (0xC0) is two bytes long; the notes made here are three.
        jack_midi_event_write(midi, offset, note.bytes, (note.bytes[0] & 0xF0) == 0xC0 ? 2 : 3);
    }
    if (self->nextNote == notes.size()) self->sentAll.store(true, std::memory_order_release);
    return 0;
}

int NoteTiming::recorderEntry(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<NoteTiming*>(arg);
    auto const* in = static_cast<float const*>(jack_port_get_buffer(self->recorderIn, frames));
    uint64_t const now = jack_last_frame_time(self->recorder);
    countSkip(self->recorderLast, now, frames, self->skips);
    float peak = 0.0f;
    for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(in[i]));
    // Only the first loud sample of a take is kept; begin sets loudFrame back to -1 to look again.
    if (self->listening.load() && self->loudFrame.load() < 0) {
        float const above = self->loudAbove.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
            if (std::fabs(in[i]) > above) {
                self->loudFrame.store(int64_t(now + i));
                break;
            }
    }
    // A peak equal to the threshold is still quiet. A single louder sample makes its whole period
    // loud and starts the run over.
    if (peak <= self->quietAt.load()) {
        self->quietFrames.fetch_add(frames);
        if (peak > self->recentPeak.load()) self->recentPeak.store(peak);
    } else {
        self->quietFrames.store(0);
        self->recentPeak.store(0.0f);
        self->loudPeak.store(peak);
    }
    // Stored last, so that a waiter who sees this frame passed also finds the period's loud frame
    // and quiet count up to date.
    self->heardUntil.store(now + frames);
    return 0;
}

// Clearing the buffer is all it needs to do: its connections, not its output, shift the order in
// which the server runs the program.
int NoteTiming::ordererEntry(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<NoteTiming*>(arg);
    jack_midi_clear_buffer(jack_port_get_buffer(self->ordererOut, frames));
    return 0;
}

void NoteTiming::freewheelEntry(int starting, void* arg) {
    static_cast<NoteTiming*>(arg)->wheeling.store(starting != 0);
}

} // namespace zrtest
