#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "detached/linux/clipboard_data.h"

struct _XDisplay;
union _XEvent;

namespace detached {

enum class SelectionReadStatus {
    Whole,      // every byte the owner sent
    Refused,    // no owner, or the owner cannot give that target
    TimedOut,   // the owner fell silent for the idle time, or the whole read took too long
    TooLarge,   // more than the caller's bound: only the first bytes are kept
    OwnerGone,  // the owner's window or connection went mid-read
    Cancelled,  // the read was ended by its caller or by the next read
    OwnerChanged,  // another client took the selection after the time the read asks as of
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
// silent for the idle time, which starts again with each chunk and with
// each piece the owner appends to the property before it answers, or once
// the whole read took longer than its bound (if it has one). A property
// that grows past the caller's bound ends the read as TooLarge at once,
// answered or not. It ends with the whole data or a failure it names,
// never with part of the data posing as all of it.
//
// Each read has a property of its own, so that an answer to a read given
// up is never taken for the next one's: a property is used again only once
// its owner has answered into it. A read also ends when another client
// takes the selection after the time it was asked with. The window must
// select PropertyChangeMask. Main thread only; the finished function runs
// there, inside one of the calls.
class SelectionReader {
public:
    using Clock = std::chrono::steady_clock;
    using Finished = std::function<void(SelectionData& data)>;
    static constexpr std::chrono::milliseconds kIdleTimeout{5000};
    static constexpr std::chrono::milliseconds kWholeTimeout{15000};
    // As the whole timeout: the read is bounded by its bytes and the idle
    // time alone.
    static constexpr std::chrono::milliseconds kNoWholeTimeout = std::chrono::milliseconds::max();

    SelectionReader() = default;
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    // The owner writes into properties named `prefix` and a number.
    void init(_XDisplay* display, unsigned long window, const char* prefix);
    void setIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout = timeout; }
    void setWholeTimeout(std::chrono::milliseconds timeout) { wholeTimeout = timeout; }
    // Follows the changes of owner of `selection` between reads too, so
    // that a read asked as of a time before the last change ends at once.
    void watch(unsigned long selection);

    // Asks the owner of `selection` for `target` as of the server time
    // `time`, that of the event the read is for; a read in progress ends
    // as Cancelled first. maxBytes bounds what is kept.
    void start(unsigned long selection, unsigned long target, unsigned long time, size_t maxBytes,
               Finished finished);
    // Ends the read in progress as Cancelled; nothing when there is none.
    void cancel();
    bool isReading() const { return finished != nullptr; }
    unsigned long window() const { return requestor; }
    // The property the read in progress waits on; 0 with none.
    unsigned long property() const { return stage == Stage::Idle ? 0 : current; }
    // When the owner that ended the last read as OwnerChanged took the
    // selection, by the server's clock.
    unsigned long ownerChangedAt() const { return changedAt; }

    // The owner's answer, changes of our properties on our window and
    // notices of the owner going away or changing: true when the event
    // belonged to this reader. A property of the same name on another
    // window is another transfer's.
    bool handleEvent(const _XEvent& event);
    // The time the owner must be heard from by; Clock::time_point::max()
    // while nothing is read.
    Clock::time_point deadline() const;
    // Ends the read as TimedOut once its deadline has passed.
    void expire(Clock::time_point now);

private:
    enum class Stage { Idle, Asked, Incr };
    // A property asked of an owner that had not answered when its read ended.
    struct Unanswered {
        unsigned long window;
        unsigned long property;
    };

    // The last change of owner of a selection heard of.
    struct Change {
        unsigned long selection;
        unsigned long time;
    };

    bool isOurs(unsigned long atom) const;
    bool isWatched(unsigned long selection) const;
    const Change* lastChange(unsigned long selection) const;
    void noteChange(unsigned long selection, unsigned long time);
    unsigned long takeProperty();
    void lateAnswer(const _XEvent& event);
    bool isAnswer(const _XEvent& event) const;
    bool ownerNotice(const _XEvent& event);
    void answered(const _XEvent& event);
    void chunkArrived();
    void answerGrew();
    // Reads the property whole into `out`, piece by piece; false (with
    // `status` set) when it cannot be taken.
    bool readProperty(IncrReceiver& into, unsigned long& type, int& format, SelectionReadStatus& status);
    void watchOwner(bool on);
    void releaseProperty(SelectionReadStatus status);
    void end(SelectionReadStatus status);

    _XDisplay* display = nullptr;
    unsigned long requestor = 0;
    std::string prefix;
    std::vector<unsigned long> made;   // every property of ours, in the order made
    std::vector<unsigned long> spare;  // those free for the next read
    std::vector<Unanswered> unanswered;
    std::vector<unsigned long> watched;
    std::vector<Change> changes;
    unsigned long incr = 0;
    int fixesEventBase = -1;
    std::chrono::milliseconds idleTimeout = kIdleTimeout;
    std::chrono::milliseconds wholeTimeout = kWholeTimeout;
    unsigned long changedAt = 0;

    // The read in progress.
    Stage stage = Stage::Idle;
    unsigned long current = 0;
    unsigned long selection = 0;
    unsigned long target = 0;
    unsigned long askedAt = 0;
    unsigned long askedSerial = 0;  // of the request, to place the notices after it
    bool heard = false;  // the owner answered the request
    size_t maxBytes = 0;
    Clock::time_point idleUntil;
    Clock::time_point wholeUntil;
    SelectionData data;
    IncrReceiver collected{0};
    Finished finished;
};

const char* describe(SelectionReadStatus status);

// Whether the server time `time` comes after `other`: the clock wraps after
// 49 days, so the later of two is the one less than half its range ahead.
bool serverTimeLater(unsigned long time, unsigned long other);

} // namespace detached
