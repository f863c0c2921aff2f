/*
 * Hands data to other X clients piece by piece through a window property, by the INCR protocol.
 * start announces the size; each time the reader deletes the property, handleEvent has sendChunk
 * write the next piece, until an empty one ends the transfer. Transfers to the same window share
 * one watch, which counts them and gives back the added event selection when the last one ends.
 * The owner must pass in X events and call expire, for which deadline gives the time, or a reader
 * that stops asking holds its transfer open.
 */
#include "detached/linux/outgoing_transfers.h"

#include <algorithm>

#include "detached/linux/xlib.h"

namespace detached {

namespace {

// Deletions of the property move a transfer on; the window's destruction
// ends it.
constexpr long kTransferMask = PropertyChangeMask | StructureNotifyMask;

} // namespace

void OutgoingTransfers::init(Display* x) {
    display = x;
    incrAtom = XInternAtom(display, "INCR", False);
}

bool OutgoingTransfers::start(Window requestor, Atom property, Atom type, std::shared_ptr<const std::string> data) {
    // A window and property pair has one transfer at most, since that pair is all handleEvent has
    // to match a deletion by.
    end(requestor, property);
    // Selected before the size is written, so that no deletion goes unseen.
    if (!watch(requestor))
        return false;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    const long size = long(data->size());
    XChangeProperty(display, requestor, property, incrAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back(
        {requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now()});
    return true;
}

void OutgoingTransfers::end(Window requestor, Atom property) {
    for (size_t i = 0; i < transfers.size(); ++i)
        if (transfers[i].requestor == requestor && transfers[i].property == property) {
            erase(i);
            return;
        }
}

void OutgoingTransfers::endAll() {
    while (!transfers.empty())
        erase(transfers.size() - 1);
}

bool OutgoingTransfers::handleEvent(const XEvent& event) {
    if (event.type == DestroyNotify) {
        const Window gone = event.xdestroywindow.window;
        // Nothing is to be given back to a window that is no more.
        for (Watch& watch : watches)
            if (watch.window == gone)
                watch.added = 0;
        // Backwards, because erase moves the later entries down by one.
        for (size_t i = transfers.size(); i-- > 0;)
            if (transfers[i].requestor == gone)
                erase(i);
        return false;
    }
    if (event.type != PropertyNotify)
        return false;
    auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& transfer) {
        return transfer.requestor == event.xproperty.window && transfer.property == event.xproperty.atom;
    });
    if (it == transfers.end())
        return false;
    // Our own writes bring notices too; only the reader's deletion asks for more.
    if (event.xproperty.state == PropertyDelete)
        sendChunk(*it);
    return true;
}

void OutgoingTransfers::sendChunk(Transfer& transfer) {
    // With chunkBytes at 100, 250 bytes go out as 100, 100, 50 and then 0. Empty data sends just
    // the final empty piece.
    const size_t size = std::min(chunkBytes, transfer.data->size() - transfer.offset);
    XChangeProperty(display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.data->data() + transfer.offset), int(size));
    transfer.offset += size;
    // Set before the erase below, after which the reference no longer names this transfer. Each
    // piece restarts the stall timeout.
    transfer.heard = std::chrono::steady_clock::now();
    // The empty chunk that ends the transfer has been written.
    if (size == 0)
        erase(size_t(&transfer - transfers.data()));
    XFlush(display);
}

std::chrono::steady_clock::time_point OutgoingTransfers::deadline() const {
    // Without transfers the result stays at max, meaning there is nothing to wait for.
    auto earliest = std::chrono::steady_clock::time_point::max();
    for (const Transfer& transfer : transfers)
        earliest = std::min(earliest, transfer.heard + stallTimeout);
    return earliest;
}

void OutgoingTransfers::expire(std::chrono::steady_clock::time_point now) {
    bool ended = false;
    for (size_t i = transfers.size(); i-- > 0;)
        if (transfers[i].heard + stallTimeout <= now) {
            erase(i);
            ended = true;
        }
    if (ended)
        XFlush(display);
}

void OutgoingTransfers::erase(size_t index) {
    // Copied first, as the entry is gone by the time unwatch needs the window.
    const Window requestor = transfers[index].requestor;
    transfers.erase(transfers.begin() + long(index));
    unwatch(requestor);
}

bool OutgoingTransfers::watch(Window window) {
    auto it = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.window == window; });
    if (it != watches.end()) {
        ++it->transfers;
        return true;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    // XSelectInput replaces this client's whole mask for the window, so the bits already selected
    // are kept, and only the newly added ones are remembered for unwatch to remove.
    const long added = kTransferMask & ~attributes.your_event_mask;
    if (added != 0)
        XSelectInput(display, window, attributes.your_event_mask | added);
    watches.push_back({window, added, 1});
    return true;
}

void OutgoingTransfers::unwatch(Window window) {
    auto it = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.window == window; });
    if (it == watches.end() || --it->transfers > 0)
        return;
    // Read before the erase invalidates the iterator. It is 0 for a destroyed window, which then
    // gets no further requests.
    const long added = it->added;
    watches.erase(it);
    XWindowAttributes attributes{};
    // What the window selects now, which others may have changed since.
    if (added != 0 && XGetWindowAttributes(display, window, &attributes))
        XSelectInput(display, window, attributes.your_event_mask & ~added);
}

} // namespace detached
