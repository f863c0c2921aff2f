// The note-editing models at their sizes of use: a 10,000-note piano roll,
// and the step and MIDI models at their 1,024-note limit, through quantize,
// strum, transpose, copy and paste and long undo and redo runs. Besides the
// time each case reports peak_bytes, the most heap one operation held above
// what was live when it started.

#include "zraudio/seq/midi_edit_model.h"
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_timing_tools.h"
#include "zraudio/seq/step_edit_model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Heap accounting for the peak figures; each block carries its size.
std::atomic<long long> liveBytes{0}, peakBytes{0};
// The header only has to hold a size_t, but an offset of 16 also keeps the caller's pointer on the
// 16-byte alignment that malloc gives on common 64-bit platforms.
constexpr size_t kHeader = 16;

// A request for 100 bytes takes 116 from malloc, adds 100 to the live count and returns the
// address 16 bytes into the block. The header is left out of the figures. When malloc fails, the
// exception leaves before any counter changes.
void* countedAlloc(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    // The atomic addition returns the new total, so each thread compares the peak with a total
    // that really occurred.
    long long now = liveBytes += (long long)size;
    long long peak = peakBytes.load();
    // A failed exchange reloads peak with the current value. The loop therefore ends either when
    // this total is stored or when another thread has already recorded one at least as high.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

// p must come from countedAlloc, since the size is read from the 16 bytes in front of it. Null is
// let through because deleting a null pointer is allowed.
void countedFree(void* p) {
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    liveBytes -= (long long)*reinterpret_cast<size_t*>(block);
    std::free(block);
}

// The peak above the live heap at the start of one measured operation.
struct PeakScope {
    // Member initializers run before the constructor body, so start is already set when the peak
    // is reset to it.
    long long start = liveBytes.load();
    PeakScope() { peakBytes = start; }
    // With 1000 bytes live at the start, an operation that allocates 300, frees 200 and allocates
    // 150 peaks at 1300, and this gives 300. The peak is one global value, so scopes must not
    // overlap.
    long long above() const { return peakBytes.load() - start; }
};

// Callers prepare their model first, so only op and the small cost of the scope fall inside the
// timed loop. The counter reports the worst pass, not an average.
template <class Op> void measure(benchmark::State& state, Op&& op) {
    long long peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        op();
        peak = std::max(peak, scope.above());
    }
    state.counters["peak_bytes"] = double(peak);
}

using zr::seq::kQuarterNoteTicks;
using zr::seq::kSixteenthTicks;

// Ten thousand notes in chords of four over a little under 2,500 beats.
void fillRoll(zr::seq::PianoRollModel& m) {
    std::vector<zr::seq::RollNote> notes;
    for (int i = 0; i < 10000; ++i) {
        zr::seq::RollNote n = m.pen;
        // Four successive notes share a quarter-note slot, and the i % 7 term shifts them by
        // different amounts, so chord notes do not start exactly together.
        n.pos = (i / 4) * kQuarterNoteTicks + (i % 7) * 0x1000000;
        n.len = kSixteenthTicks * (1 + i % 3);
        // Keys stay within 36 to 95. The first chord gets 36, 43, 50 and 57, and i = 9 wraps to 36
        // + 3 = 39.
        n.key = uint8_t(36 + (i * 7) % 60);
        notes.push_back(n);
    }
    m.load(notes.data(), int(notes.size()), nullptr, 0);
}

void rollQuantize(benchmark::State& state) {
    zr::seq::PianoRollModel m;
    fillRoll(m);
    m.beginGesture("Quantize");
    measure(state, [&] { toolQuantize(m, zr::seq::QuantizeParams(), kSixteenthTicks); });
}

void rollStrum(benchmark::State& state) {
    zr::seq::PianoRollModel m;
    fillRoll(m);
    m.beginGesture("Strum");
    measure(state, [&] { toolStrum(m, zr::seq::StrumParams(), kQuarterNoteTicks); });
}

void rollTranspose(benchmark::State& state) {
    zr::seq::PianoRollModel m;
    fillRoll(m);
    int by = 1;
    // Changing the sign after each pass moves the notes up and then back down, so the keys do not
    // drift however many passes are run.
    measure(state, [&] {
        m.transpose(by);
        by = -by;
    });
}

void rollCopyPaste(benchmark::State& state) {
    zr::seq::PianoRollModel m;
    fillRoll(m);
    m.beginGesture("Paste");
    measure(state, [&] {
        // This has to come first, as it is what stands between one pass's paste and the next
        // pass's copy.
        m.restoreBase();
        m.copy();
        m.paste(m.contentEnd);
    });
}

void rollUndoRedo(benchmark::State& state) {
    zr::seq::PianoRollModel m;
    // The thousand edits build the history before timing starts. Pairing undo with redo then keeps
    // each pass at the same point in it.
    fillRoll(m);
    for (int i = 0; i < 1000; ++i)
        m.toggleMutedAt(i);
    measure(state, [&] {
        m.undo();
        m.redo();
    });
    // Reports how many steps the undo stack really holds, which need not equal the number of edits
    // made.
    state.counters["history_steps"] = double(m.undoStack.size());
}

void fillSteps(zr::seq::StepEditModel& m) {
    m.setNumSteps(256);
    // The cells fill one row of 256 steps after another: i = 300 lands on step 44 of row 1.
    for (int i = 0; i < zr::seq::StepEditModel::kMaxCells; ++i)
        m.addStep(i % 256, i / 256, 100, false);
}

void stepShift(benchmark::State& state) {
    zr::seq::StepEditModel m;
    fillSteps(m);
    measure(state, [&] { m.shiftSteps(1); });
}

void stepCopyPaste(benchmark::State& state) {
    zr::seq::StepEditModel m;
    fillSteps(m);
    measure(state, [&] {
        m.copy();
        m.pasteAt(0, 0);
    });
}

void stepUndoRedo(benchmark::State& state) {
    zr::seq::StepEditModel m;
    fillSteps(m);
    for (int i = 0; i < 1000; ++i)
        m.setVelocityAt(i % 256, i / 256 % 4, 1 + i % 127);
    measure(state, [&] {
        m.undo();
        m.redo();
    });
}

void fillMidi(zr::seq::MidiEditModel& m, int count = zr::seq::MidiEditModel::kMaxNotes) {
    std::vector<zr::seq::MidiNote> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back({(i / 4) * 480LL + i % 5, 120, int16_t(40 + (i * 5) % 48), 100, 100, 0, 0, 0, 0});
    m.load(notes.data(), int(notes.size()), 0, nullptr, 0);
}

void midiQuantize(benchmark::State& state) {
    zr::seq::MidiEditModel m;
    fillMidi(m);
    measure(state, [&] { m.quantize(120, 1); });
}

void midiStrum(benchmark::State& state) {
    zr::seq::MidiEditModel m;
    fillMidi(m);
    measure(state, [&] { m.strum(1, false); });
}

void midiTranspose(benchmark::State& state) {
    zr::seq::MidiEditModel m;
    fillMidi(m);
    m.selectAll();
    int by = 1;
    measure(state, [&] {
        m.transposeSelected(by);
        by = -by;
    });
}

void midiCopyPaste(benchmark::State& state) {
    // Half the limit pasted after itself fills the clip; undo empties it again.
    zr::seq::MidiEditModel m;
    fillMidi(m, zr::seq::MidiEditModel::kMaxNotes / 2);
    m.selectAll();
    // The copy is made once, before timing, so unlike rollCopyPaste this case measures the paste
    // and its undo alone.
    m.copy();
    measure(state, [&] {
        m.pasteAt(m.lengthTicks * 2);
        m.undo();
    });
}

void midiUndoRedo(benchmark::State& state) {
    zr::seq::MidiEditModel m;
    fillMidi(m);
    for (int i = 0; i < 1000; ++i)
        m.setLengthTicks(1000 + i);
    measure(state, [&] {
        m.undo();
        m.redo();
    });
}

} // namespace

// These replacements must stand at global scope and serve the whole program, the benchmark library
// included. They have to be replaced as a set: a block from a plain malloc has no header for
// countedFree to read.
void* operator new(size_t size) { return countedAlloc(size); }
void* operator new[](size_t size) { return countedAlloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
// The size argument can be ignored because the header already records it.
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }

BENCHMARK(rollQuantize)->Unit(benchmark::kMillisecond);
BENCHMARK(rollStrum)->Unit(benchmark::kMillisecond);
BENCHMARK(rollTranspose)->Unit(benchmark::kMillisecond);
BENCHMARK(rollCopyPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(rollUndoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(stepShift)->Unit(benchmark::kMicrosecond);
BENCHMARK(stepCopyPaste)->Unit(benchmark::kMicrosecond);
BENCHMARK(stepUndoRedo)->Unit(benchmark::kMicrosecond);
BENCHMARK(midiQuantize)->Unit(benchmark::kMicrosecond);
BENCHMARK(midiStrum)->Unit(benchmark::kMicrosecond);
BENCHMARK(midiTranspose)->Unit(benchmark::kMicrosecond);
BENCHMARK(midiCopyPaste)->Unit(benchmark::kMicrosecond);
BENCHMARK(midiUndoRedo)->Unit(benchmark::kMicrosecond);
// Supplies main. There is no peer library here, so no ratio reporter is needed.
BENCHMARK_MAIN();
