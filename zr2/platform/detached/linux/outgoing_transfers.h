#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace detached {

// Our INCR transfers: data too large for one property sent in chunks, the
// next each time the reader deletes the property. One transfer for each
// requestor window and property, a new one there replacing the old; a
// transfer ends with its empty last chunk, when the reader's window is
// destroyed, when the reader deleted nothing for the stall time, or when
// our clipboard is given new data.
//
// Requestor windows may be ours (a top level named by any client), so the
// events a transfer needs are added to what this connection already
// selects on the window, and only what was added is taken back when the
// window's last transfer ends. Main thread only.
class OutgoingTransfers {
public:
    // ICCCM leaves the wait open; GTK gives a silent reader as long.
    static constexpr std::chrono::milliseconds kStallTimeout{30000};

    void init(_XDisplay* display);
    void setChunkBytes(size_t bytes) { chunkBytes = bytes; }
    size_t chunk() const { return chunkBytes; }
    // How long a reader may leave a chunk in place, also for the transfers
    // under way (tests shorten it).
    void setStallTimeout(std::chrono::milliseconds timeout) { stallTimeout = timeout; }

    // Announces the data's size on the requestor's property and sends the
    // chunks as the reader asks; false when the window is gone.
    bool start(unsigned long requestor, unsigned long property, unsigned long type,
               std::shared_ptr<const std::string> data);
    // Ends the transfer to this window and property, if there is one: a new
    // request names them.
    void end(unsigned long requestor, unsigned long property);
    void endAll();

    // The reader's deletions move its transfer on (true: the event was the
    // transfer's). A destroyed window ends its transfers; the event is left
    // to others too (false), since the window may be one of ours.
    bool handleEvent(const _XEvent& event);
    // When the earliest stalled transfer is to be ended; time_point::max()
    // with none. expire ends the ones whose time passed.
    std::chrono::steady_clock::time_point deadline() const;
    void expire(std::chrono::steady_clock::time_point now);

private:
    struct Transfer {
        unsigned long requestor;
        unsigned long property;
        unsigned long type;
        std::shared_ptr<const std::string> data;
        size_t offset;
        // When the reader last asked for more (or for the transfer).
        std::chrono::steady_clock::time_point heard;
    };
    // The events selected on a requestor window for its transfers.
    struct Watch {
        unsigned long window;
        long added;
        int transfers;
    };

    void sendChunk(Transfer& transfer);
    void erase(size_t index);
    bool watch(unsigned long window);
    void unwatch(unsigned long window);

    _XDisplay* display = nullptr;
    unsigned long incrAtom = 0;
    size_t chunkBytes = 0;
    std::chrono::milliseconds stallTimeout = kStallTimeout;
    std::vector<Transfer> transfers;
    std::vector<Watch> watches;
};

} // namespace detached
