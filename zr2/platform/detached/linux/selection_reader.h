#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "detached/linux/clipboard_data.h"

struct _XDisplay;
union _XEvent;

namespace detached {

enum class SelectionReadStatus {
    Whole,      // every byte the owner sent
    Refused,    // no owner, or the owner cannot give that target
    TimedOut,   // the owner fell silent for the idle time
    TooLarge,   // more than the caller's bound: only the first bytes are kept
    OwnerGone,  // the owner's window or connection went mid-read
    Cancelled,  // the read was ended by its caller or by the next read
};

struct SelectionData {
    SelectionReadStatus status = SelectionReadStatus::Refused;
    unsigned long type = 0;  // the type the owner gave the data
    int format = 0;          // 8, 16 or 32; items of 32 are longs, as Xlib hands them over
    // Whole: all of the data. TooLarge: at most the bound's first bytes,
    // for a caller that keeps a cut copy. Otherwise empty.
    std::string bytes;
};

// Reads one selection conversion into a property of one of our windows
// without waiting for the owner: start() asks, handleEvent() takes the
// answer, every piece of a long property and each chunk of an INCR
// transfer as they arrive, and expire() gives up once the owner has been
// silent for the idle time, which starts again with each chunk. It ends
// with the whole data or a failure it names, never with part of the data
// posing as all of it. The window must select PropertyChangeMask. Main
// thread only; the finished function runs there, inside one of the calls.
class SelectionReader {
public:
    using Clock = std::chrono::steady_clock;
    using Finished = std::function<void(SelectionData& data)>;
    static constexpr std::chrono::milliseconds kIdleTimeout{5000};

    SelectionReader() = default;
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    // `property` names the property the owner writes into; a second one is
    // made from its name for reads after a transfer that was abandoned, so
    // that an owner still sending for that one is not heard in the next.
    void init(_XDisplay* display, unsigned long window, const char* property);
    void setIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout = timeout; }

    // Asks the owner of `selection` for `target`; a read in progress ends
    // as Cancelled first. maxBytes bounds what is kept.
    void start(unsigned long selection, unsigned long target, unsigned long time, size_t maxBytes,
               Finished finished);
    // Ends the read in progress as Cancelled; nothing when there is none.
    void cancel();
    bool isReading() const { return finished != nullptr; }
    unsigned long window() const { return requestor; }

    // The owner's answer, property changes of ours and notices of the
    // owner going away: true when the event belonged to this reader.
    bool handleEvent(const _XEvent& event);
    // The time the owner must be heard from by; Clock::time_point::max()
    // while nothing is read.
    Clock::time_point deadline() const;
    // Ends the read as TimedOut once its deadline has passed.
    void expire(Clock::time_point now);

private:
    enum class Stage { Idle, Asked, Incr };

    bool ownerNotice(const _XEvent& event);
    void answered(const _XEvent& event);
    void chunkArrived();
    // Reads the property whole into `out`, piece by piece; false (with
    // `status` set) when it cannot be taken.
    bool readProperty(IncrReceiver& into, unsigned long& type, int& format, SelectionReadStatus& status);
    void watchOwner(bool on);
    void end(SelectionReadStatus status);

    _XDisplay* display = nullptr;
    unsigned long requestor = 0;
    unsigned long properties[2] = {};
    unsigned long incr = 0;
    int propertyIndex = 0;
    int fixesEventBase = -1;
    std::chrono::milliseconds idleTimeout = kIdleTimeout;

    // The read in progress.
    Stage stage = Stage::Idle;
    unsigned long selection = 0;
    unsigned long target = 0;
    size_t maxBytes = 0;
    Clock::time_point idleUntil;
    SelectionData data;
    IncrReceiver collected{0};
    Finished finished;
};

const char* describe(SelectionReadStatus status);

} // namespace detached
