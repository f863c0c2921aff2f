/*
 * Keeps gamepad repeat times sorted in a doubly linked list threaded by index through a fixed
 * array, so scheduling allocates nothing.
 */
#include "zr/input/key_state.h"

namespace zr {

GamepadRepeat::GamepadRepeat() = default;

void GamepadRepeat::remove(int index) {
    Entry& e = entries[index];
    if (!e.linked) return;
    if (e.prev != kNone) entries[e.prev].next = e.next;
    else headIndex = e.next;
    if (e.next != kNone) entries[e.next].prev = e.prev;
    // Also clears linked, so removing the index again does nothing.
    e = Entry{};
}

void GamepadRepeat::schedule(int index, double fireTime) {
    remove(index);
    Entry& e = entries[index];
    e.fireTime = fireTime;
    e.linked = true;
    uint16_t prev = kNone, at = headIndex;
    // The strict comparison puts a new entry ahead of equal times; with 1.0 and 2.0 queued, 1.5
    // lands between them.
    while (at != kNone && entries[at].fireTime < fireTime) {
        prev = at;
        at = entries[at].next;
    }
    e.prev = prev;
    e.next = at;
    if (prev != kNone) entries[prev].next = uint16_t(index);
    else headIndex = uint16_t(index);
    if (at != kNone) entries[at].prev = uint16_t(index);
}

} // namespace zr
