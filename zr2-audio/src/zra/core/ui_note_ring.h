#pragma once

#include "zra/core/note_event.h"

#include <atomic>
#include <cstdint>

namespace zra {

// Notes played on the editor's keyboard on their way to the audio thread:
// single producer (UI thread, post), single consumer (audio thread, pop).
// A full ring drops the new note.
class UiNoteRing {
public:
    static constexpr uint64_t kSlots = 128;

    bool post(const NoteEvent& e);
    bool pop(NoteEvent& out);

    NoteEvent slots[kSlots];
    std::atomic<uint64_t> readCount{0};
    std::atomic<uint64_t> writeCount{0};
};

} // namespace zra
