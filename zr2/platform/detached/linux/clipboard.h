#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "detached/linux/selection_reader.h"
#include "detached/linux/clipboard_offer.h"
#include "detached/linux/outgoing_transfers.h"

struct _XDisplay;
union _XEvent;

namespace detached {

struct ClipboardImage {
    bool found = false;
    std::vector<uint8_t> png;
};

// Text read from another client, made UTF-8.
struct ClipboardText {
    SelectionReadStatus status = SelectionReadStatus::Refused;
    // Whole: the text. TooLarge: its first characters, within the bound
    // the reader was given (Latin-1 ones may take up to twice as much).
    std::string text;
};

// The CLIPBOARD selection: owning it for our text or PNG image and answering
// other clients (large data in INCR chunks), and reading what another client
// owns (UTF8_STRING, STRING, text/plain, image/png, INCR replies). Only on
// the thread whose loop serves it (see Context::withClipboard), but for its
// own text. Reads never wait: each is answered once, in the order asked,
// through its receiver, from the main loop's events, when the owner has
// given all of it, has fallen silent for the idle time, took too long in
// all, gave more than the read's bound, went away or lost the clipboard
// (see SelectionReader). A read asks for the clipboard as of the user's
// latest key or button press, the one that asked for it; once the owner of
// that moment lost the clipboard, the reads still waiting from before the
// change end with it.
class Clipboard {
public:
    static constexpr size_t kReadLimitBytes = size_t(256) << 20;
    using TextReceiver = std::function<void(ClipboardText& text)>;
    using ImageReceiver = std::function<void(ClipboardImage& image)>;
    using OfferReceiver = std::function<void(bool offered)>;

    Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    void init(_XDisplay* display);
    // Ends the reads in progress (their receivers hear Cancelled) and lets
    // go of the selection. Afterwards it makes no X calls: reads answer at
    // once and copies are dropped.
    void release();
    // The idle time and the bound on the whole time of every read, and the
    // bound of image reads.
    void setReadLimits(std::chrono::milliseconds idleTimeout, size_t maxBytes,
                       std::chrono::milliseconds wholeTimeout = SelectionReader::kWholeTimeout);
    // The server time of a key or button press of the user's.
    void noteUserTime(unsigned long time) { userTime = time; }
    // Our INCR chunks no larger than this (zero changes nothing): tests
    // make transfers of many round trips with small data.
    void setChunkLimit(size_t bytes);
    // How long an INCR reader may leave a chunk unread before its transfer
    // ends (tests shorten it).
    void setTransferStallTimeout(std::chrono::milliseconds timeout) { outgoing.setStallTimeout(timeout); }

    void setText(std::string text);
    // Files: the text names them for people, the URI list for programs.
    void setFiles(std::string text, std::string uriList);
    void setImage(std::vector<uint8_t> png);
    void requestText(size_t maxBytes, TextReceiver receiver);
    void requestHasImage(OfferReceiver receiver);
    void requestImage(ImageReceiver receiver);
    // When the read in progress gives up unless the owner is heard from;
    // time_point::max() with none. expireReads ends it once that passed.
    std::chrono::steady_clock::time_point readDeadline() const { return reader.deadline(); }
    // Any thread: the text we hold the selection with, null for none. A
    // copy on the app thread shares its text at once, before the main
    // thread takes the selection, so that a paste right after it finds it.
    std::shared_ptr<const std::string> ownText() const;
    void shareText(std::shared_ptr<const std::string> text);
    void expireReads(std::chrono::steady_clock::time_point now) { reader.expire(now); }
    // When the earliest of our INCR transfers whose reader went silent is
    // to be ended; expireTransfers ends those whose time passed.
    std::chrono::steady_clock::time_point transferDeadline() const { return outgoing.deadline(); }
    void expireTransfers(std::chrono::steady_clock::time_point now) { outgoing.expire(now); }

    // Selection requests, ownership loss and the steps of our INCR transfers;
    // false for every other event.
    bool handleEvent(const _XEvent& event);

private:
    enum class Content { None, Text, Image };

    enum class ReadKind { Text, Targets, Image };
    // One read as asked for: the targets tried in turn while the owner
    // refuses them or answers with a type the read cannot use.
    struct Read {
        ReadKind kind;
        std::vector<unsigned long> targets;
        size_t maxBytes;
        std::function<void(SelectionData& data)> done;
        size_t next = 0;
        unsigned long time = 0;  // the server time it asks as of
    };
    // An offer with its names interned.
    struct Offered {
        unsigned long target;
        unsigned long type;
        std::shared_ptr<const std::string> bytes;
        std::function<std::optional<std::string>()> make;  // for bytes on the first request
    };

    bool ensureWindow();
    CompoundTextOf compoundText() const;
    bool ownsSelection() const;
    void takeOwnership(Content kind, std::string bytes, const std::vector<ClipboardOffer>& offers);
    unsigned long serverTime();
    void answerRequest(const _XEvent& event);
    bool sendData(unsigned long requestor, unsigned long property, unsigned long target);
    bool sendTargets(unsigned long requestor, unsigned long property);
    bool sendMultiple(unsigned long requestor, unsigned long property);
    bool sendBytes(unsigned long requestor, unsigned long property, const Offered& offer);
    bool prepareReads();
    void cancelReads();
    void enqueue(Read read);
    void runReads();
    void targetRead(SelectionData& data);
    void endReadsAskedBefore(unsigned long changedAt);
    void finishFront(SelectionData& data);
    bool accepts(ReadKind kind, unsigned long type) const;
    SelectionData ownData(const Read& read) const;
    ClipboardText textOf(SelectionData& data) const;

    _XDisplay* display = nullptr;
    unsigned long window = 0;
    unsigned long atoms[10] = {};
    Content content = Content::None;
    std::shared_ptr<const std::string> data;
    std::vector<Offered> offered;
    // When we took the selection, by the server's clock.
    unsigned long ownedSince = 0;
    // TIMESTAMP, MULTIPLE, ATOM_PAIR, INTEGER and our clock property.
    unsigned long ownerAtoms[5] = {};
    OutgoingTransfers outgoing;
    size_t readLimitBytes = kReadLimitBytes;
    SelectionReader reader;
    unsigned long readAtoms[6] = {};
    // What other threads see of our text: set as we take the selection,
    // cleared as we lose it.
    mutable std::mutex ownTextMutex;
    std::shared_ptr<const std::string> sharedText;
    std::deque<Read> reads;
    bool runningReads = false;
    unsigned long userTime = 0;
};

// The app thread's clipboard. These reads wait for the main thread's read
// to end (the app thread alone waits: the main loop goes on) and must not
// be made on it; writes queue the change and return at once. Without a
// Context reads give nothing and writes are dropped.
std::string clipboardGetText();
// Asks for the text without waiting: the answer comes to the app thread as
// a ClipboardText record with this id. False without a Context.
bool clipboardRequestText(uint64_t requestId, size_t maxBytes);
// Any thread: true, with the text, while the clipboard holds text of ours.
bool clipboardOwnText(std::string& text);
bool clipboardSetText(const char* text);
bool clipboardSetFiles(std::string text, std::string uriList);
bool clipboardHasImage();
ClipboardImage clipboardGetImage();
bool clipboardSetImage(const uint8_t* png, size_t size);

} // namespace detached
