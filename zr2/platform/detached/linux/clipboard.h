#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "detached/linux/clipboard_offer.h"

struct _XDisplay;
union _XEvent;

namespace detached {

struct ClipboardImage {
    bool found = false;
    std::vector<uint8_t> png;
};

// The CLIPBOARD selection: owning it for our text or PNG image and answering
// other clients (large data in INCR chunks), and reading what another client
// owns (UTF8_STRING, STRING, image/png, INCR replies). Main thread only;
// reads wait inside for the owner's answer. Each read (getText, hasImage,
// getImage) ends by its deadline and refuses data above its size limit,
// however the owner or any other client paces its events.
class Clipboard {
public:
    static constexpr std::chrono::milliseconds kReadTimeout{3000};
    static constexpr size_t kReadLimitBytes = size_t(256) << 20;

    Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    void init(_XDisplay* display);
    void release();
    void setReadLimits(std::chrono::milliseconds timeout, size_t maxBytes);
    // Our INCR chunks no larger than this (zero changes nothing): tests
    // make transfers of many round trips with small data.
    void setChunkLimit(size_t bytes);

    void setText(std::string text);
    // Files: the text names them for people, the URI list for programs.
    void setFiles(std::string text, std::string uriList);
    void setImage(std::vector<uint8_t> png);
    std::string getText();
    bool hasImage();
    ClipboardImage getImage();

    // Selection requests, ownership loss and the steps of our INCR transfers;
    // false for every other event.
    bool handleEvent(const _XEvent& event);

private:
    // One of our INCR transfers in progress.
    struct Outgoing {
        unsigned long requestor;
        unsigned long property;
        unsigned long type;
        std::shared_ptr<const std::string> data;
        size_t offset;
    };
    enum class Content { None, Text, Image };

    // An offer with its names interned.
    struct Offered {
        unsigned long target;
        unsigned long type;
        std::shared_ptr<const std::string> bytes;
    };

    bool ensureWindow();
    bool ownsSelection() const;
    void takeOwnership(Content kind, std::string bytes, const std::vector<ClipboardOffer>& offers);
    unsigned long serverTime();
    void answerRequest(const _XEvent& event);
    bool sendData(unsigned long requestor, unsigned long property, unsigned long target);
    bool sendTargets(unsigned long requestor, unsigned long property);
    bool sendMultiple(unsigned long requestor, unsigned long property);
    void sendBytes(unsigned long requestor, unsigned long property, const Offered& offer);
    void continueTransfer(const _XEvent& event);
    std::vector<unsigned long> readTargets();
    // Converts the selection to target; false when the owner refused or did
    // not answer in time. typeOut receives the reply's type.
    bool convert(unsigned long target, std::string& bytes, unsigned long* typeOut = nullptr);
    // Starts the time of one read.
    void startRead();
    // False once the read's deadline has passed without such an event.
    bool waitForEvent(int type, _XEvent& event);
    bool readProperty(std::string& bytes, unsigned long& type, bool& incr);
    bool receiveIncr(std::string& bytes, unsigned long& chunkType);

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
    std::vector<Outgoing> transfers;
    size_t chunkBytes = 0;
    std::chrono::milliseconds readTimeout = kReadTimeout;
    size_t readLimitBytes = kReadLimitBytes;
    std::chrono::steady_clock::time_point readDeadline;
};

// The app thread's clipboard. Reads wait for the main thread and must not be
// made on it; writes queue the change and return at once. Without a Context
// reads give nothing and writes are dropped.
std::string clipboardGetText();
bool clipboardSetText(const char* text);
bool clipboardSetFiles(std::string text, std::string uriList);
bool clipboardHasImage();
ClipboardImage clipboardGetImage();
bool clipboardSetImage(const uint8_t* png, size_t size);

} // namespace detached
