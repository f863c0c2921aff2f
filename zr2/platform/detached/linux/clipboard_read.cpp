/*
 * Reads the clipboard on the main thread without blocking its loop, and lets other threads ask for
 * such reads or wait for them. A request becomes a Read at the end of a queue; runReads answers
 * the front one from our own data or starts a conversion for it. targetRead takes each reply and
 * either leaves the read in front for its next target or has finishFront remove it and call its
 * receiver. The free functions at the end hand their requests over through the Context.
 */
#include "detached/linux/clipboard.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "detached/linux/clipboard_data.h"
#include "detached/linux/context.h"

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>

namespace detached {

namespace {

// These index both the name table and readAtoms, so a new entry needs its name at the same
// position and a readAtoms array with room for it.
enum ReadAtom { kClipboard, kTargets, kUtf8String, kTextPlainUtf8, kTextPlain, kImagePng, kReadAtomCount };

const char* const kReadAtomNames[kReadAtomCount] = {"CLIPBOARD", "TARGETS",    "UTF8_STRING",
                                                    "text/plain;charset=utf-8", "text/plain", "image/png"};

} // namespace

void Clipboard::setReadLimits(std::chrono::milliseconds idleTimeout, size_t maxBytes,
                              std::chrono::milliseconds wholeTimeout) {
    reader.setIdleTimeout(idleTimeout);
    reader.setWholeTimeout(wholeTimeout);
    // requestImage copies this bound into its read, so a change applies only to image reads asked
    // for later.
    readLimitBytes = maxBytes;
}

bool Clipboard::prepareReads() {
    if (!ensureWindow())
        return false;
    // The atoms are interned and the reader set up once for a window; later reads find both ready.
    // When no window can be had, the caller leaves its targets empty and runReads answers without
    // asking anyone.
    if (reader.window() != window) {
        XInternAtoms(display, const_cast<char**>(kReadAtomNames), kReadAtomCount, False, readAtoms);
        reader.init(display, window, "ZR_CLIPBOARD_DATA");
        reader.watch(readAtoms[kClipboard]);
    }
    return true;
}

void Clipboard::cancelReads() {
    reader.cancel();
    // What is left was never asked of the owner.
    while (!reads.empty()) {
        SelectionData none;
        none.status = SelectionReadStatus::Cancelled;
        finishFront(none);
    }
}

void Clipboard::requestText(size_t maxBytes, TextReceiver receiver) {
    // Some owners answer every target with what they hold, so the reply's
    // type decides how it reads (see accepts).
    Read read{ReadKind::Text, {}, maxBytes, nullptr};
    read.done = [this, receiver = std::move(receiver)](SelectionData& data) {
        // With no owner the clipboard is empty, which is no failure: there
        // is nothing to paste.
        if (data.status == SelectionReadStatus::Refused &&
            (window == 0 || XGetSelectionOwner(display, readAtoms[kClipboard]) == 0))
            data.status = SelectionReadStatus::Whole;
        // finishFront has emptied the bytes of a refused read, so an ownerless clipboard arrives
        // here as Whole with an empty text.
        ClipboardText text = textOf(data);
        receiver(text);
    };
    // Tried in this order: UTF8_STRING first because it can carry every character, while STRING
    // holds only Latin-1.
    if (prepareReads())
        read.targets = {readAtoms[kUtf8String], XA_STRING, readAtoms[kTextPlainUtf8], readAtoms[kTextPlain]};
    enqueue(std::move(read));
}

void Clipboard::requestHasImage(OfferReceiver receiver) {
    Read read{ReadKind::Targets, {}, 64 << 10, nullptr};
    read.done = [this, receiver = std::move(receiver)](SelectionData& data) {
        bool offered = false;
        // A target list past the 65536 byte bound comes as TooLarge and counts as no image.
        if (data.status == SelectionReadStatus::Whole && data.format == 32) {
            // Xlib hands out format 32 items as longs, not as 32-bit values: on a 64-bit system 24
            // bytes are three atoms.
            const auto* targets = reinterpret_cast<const unsigned long*>(data.bytes.data());
            const size_t count = data.bytes.size() / sizeof(unsigned long);
            offered = std::find(targets, targets + count, readAtoms[kImagePng]) != targets + count;
        }
        receiver(offered);
    };
    if (prepareReads())
        read.targets = {readAtoms[kTargets]};
    enqueue(std::move(read));
}

void Clipboard::requestImage(ImageReceiver receiver) {
    Read read{ReadKind::Image, {}, readLimitBytes, nullptr};
    read.done = [receiver = std::move(receiver)](SelectionData& data) {
        ClipboardImage image;
        // A cut image is of no use, so unlike a text, whose beginning is kept, one past the bound
        // counts as not found.
        image.found = data.status == SelectionReadStatus::Whole && !data.bytes.empty();
        if (image.found)
            image.png.assign(data.bytes.begin(), data.bytes.end());
        receiver(image);
    };
    if (prepareReads())
        read.targets = {readAtoms[kImagePng]};
    enqueue(std::move(read));
}

void Clipboard::enqueue(Read read) {
    // Before any input of the user's, the server's time now.
    if (window)
        read.time = userTime != 0 ? userTime : serverTime();
    // The receiver may be called before this returns, for instance when we own the selection, so
    // whatever it uses must be ready when the request is made.
    reads.push_back(std::move(read));
    runReads();
}

// One read at a time, in the order asked: the reader holds one conversion.
void Clipboard::runReads() {
    // A receiver may ask for another read, which comes back here from within the loop. The inner
    // call returns and the outer loop takes up the new read.
    if (runningReads)
        return;
    runningReads = true;
    while (!reads.empty() && !reader.isReading()) {
        Read& read = reads.front();
        // Our own data needs no conversion, and a read with no target left has nothing more to ask
        // for; ownData answers both.
        if (ownsSelection() || read.next >= read.targets.size()) {
            SelectionData own = ownData(read);
            finishFront(own);
            continue;
        }
        // Advanced before the start, so that targetRead finds next at the target to try after this
        // one: with UTF8_STRING refused, it is 1 and STRING follows.
        const unsigned long target = read.targets[read.next++];
        reader.start(readAtoms[kClipboard], target, read.time, read.maxBytes,
                     [this](SelectionData& data) { targetRead(data); });
    }
    runningReads = false;
}

void Clipboard::targetRead(SelectionData& data) {
    if (reads.empty())
        return;
    // The owner cannot give this target, or gave a type this read cannot
    // use: the next target is asked for.
    const bool tryNext = data.status == SelectionReadStatus::Refused ||
                         (data.status == SelectionReadStatus::Whole && !accepts(reads.front().kind, data.type));
    // Noted now because finishFront passes data to a receiver that may change it.
    const bool ownerChanged = data.status == SelectionReadStatus::OwnerChanged;
    // With targets left, the read stays in front and runReads below asks for the next one. With
    // none left, the last reply goes to the receiver.
    if (!tryNext || reads.front().next >= reads.front().targets.size())
        finishFront(data);
    if (ownerChanged)
        endReadsAskedBefore(reader.ownerChangedAt());
    runReads();
}

// What the clipboard held when they were asked is gone with its owner; the
// reads asked since ask the new one.
void Clipboard::endReadsAskedBefore(unsigned long changedAt) {
    // Stops at the first read not older than the change: with a change at 500, reads as of 400 and
    // 450 end, while one as of 600 stays and is put to the new owner.
    while (!reads.empty() && serverTimeLater(changedAt, reads.front().time)) {
        SelectionData none;
        none.status = SelectionReadStatus::OwnerChanged;
        finishFront(none);
    }
}

void Clipboard::finishFront(SelectionData& data) {
    // Taken off the queue before the receiver runs, since that may queue further reads and must
    // not find this one still in front.
    Read read = std::move(reads.front());
    reads.pop_front();
    // Receivers see bytes only with Whole or TooLarge, and only of a type their read can use.
    if (data.status != SelectionReadStatus::Whole && data.status != SelectionReadStatus::TooLarge)
        data.bytes.clear();
    else if (!accepts(read.kind, data.type))
        data = SelectionData{};
    read.done(data);
}

bool Clipboard::accepts(ReadKind kind, unsigned long type) const {
    switch (kind) {
    case ReadKind::Text:
        // The type of the reply counts, not the target asked for: a STRING answer to a UTF8_STRING
        // request is accepted, and textOf then converts it from Latin-1.
        return type == readAtoms[kUtf8String] || type == XA_STRING || type == readAtoms[kTextPlainUtf8] ||
               type == readAtoms[kTextPlain];
    case ReadKind::Targets: return type == XA_ATOM;
    case ReadKind::Image: return type == readAtoms[kImagePng];
    }
    return false;
}

// What we hold, read as another client would read it; nothing once every
// target was refused.
SelectionData Clipboard::ownData(const Read& read) const {
    SelectionData own;
    if (!ownsSelection())
        return own;
    const bool image = content == Content::Image;
    if (read.kind == ReadKind::Targets) {
        // Laid out as longs, like a reply from another client, so that requestHasImage reads both
        // the same way.
        const unsigned long offered[] = {readAtoms[kTargets], image ? readAtoms[kImagePng] : readAtoms[kUtf8String]};
        own = {SelectionReadStatus::Whole, XA_ATOM, 32,
               std::string(reinterpret_cast<const char*>(offered), sizeof(offered))};
        return own;
    }
    // A text read finds nothing in an image of ours, nor an image read in our text.
    if (image != (read.kind == ReadKind::Image))
        return own;
    const bool fits = data->size() <= read.maxBytes;
    own.status = fits ? SelectionReadStatus::Whole : SelectionReadStatus::TooLarge;
    own.type = image ? readAtoms[kImagePng] : readAtoms[kUtf8String];
    own.format = 8;
    // The cut may split a character: "abcé" with a bound of 4 leaves a lone C3 at the end, which
    // textOf then removes.
    own.bytes = fits ? *data : data->substr(0, read.maxBytes);
    return own;
}

ClipboardText Clipboard::textOf(SelectionData& data) const {
    ClipboardText text;
    text.status = data.status;
    if (data.status != SelectionReadStatus::Whole && data.status != SelectionReadStatus::TooLarge)
        return text;
    const bool latin1 = data.type == XA_STRING;
    // A cut copy may end inside a character.
    if (data.status == SelectionReadStatus::TooLarge && !latin1)
        data.bytes.resize(completeUtf8Prefix(data.bytes));
    // Bytes that should be UTF-8 but are not valid give an empty text, while the status stays as
    // it was.
    text.text = selectionTextToUtf8(data.bytes, latin1 ? SelectionEncoding::Latin1 : SelectionEncoding::Utf8);
    return text;
}

void Clipboard::shareText(std::shared_ptr<const std::string> text) {
    std::lock_guard lock(ownTextMutex);
    // Only the pointer changes under the lock. The string is const, so a thread that fetched the
    // earlier one can go on reading it.
    sharedText = std::move(text);
}

std::shared_ptr<const std::string> Clipboard::ownText() const {
    std::lock_guard lock(ownTextMutex);
    return sharedText;
}

bool clipboardOwnText(std::string& text) {
    Context* context = Context::current();
    std::shared_ptr<const std::string> own = context ? context->servedClipboard().ownText() : nullptr;
    if (own)
        text = *own;
    return own != nullptr;
}

namespace {

// Runs a read where the clipboard is served and waits for its answer. The
// main loop goes on meanwhile; the read's own idle time bounds the wait.
template <typename Result, typename Ask> Result awaitOnMain(Ask ask) {
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        bool done = false;
        Result result{};
    };
    Context* context = Context::current();
    // Waiting on the main thread would stop the very loop that brings the answer, so such a call
    // gets an empty result at once.
    if (!context || context->mainQueue.isMainThread())
        return Result{};
    // Shared with the callback, so it lives until both the waiting thread and the receiver are
    // done with it.
    auto answer = std::make_shared<Answer>();
    auto give = [answer](Result& result) {
        std::lock_guard lock(answer->mutex);
        answer->result = std::move(result);
        answer->done = true;
        answer->given.notify_all();
    };
    // When the request was not taken on, no answer would come to end the wait below.
    if (!context->withClipboard([ask, give](Clipboard& clipboard) { ask(clipboard, give); }, true))
        return Result{};
    std::unique_lock lock(answer->mutex);
    // The condition also covers an answer given before the wait began, whose notification would
    // otherwise be missed.
    answer->given.wait(lock, [&] { return answer->done; });
    return std::move(answer->result);
}

} // namespace

std::string clipboardGetText() {
    ClipboardText text = awaitOnMain<ClipboardText>([](Clipboard& clipboard, auto give) {
        clipboard.requestText(Clipboard::kReadLimitBytes, give);
    });
    // The caller gets no status, so a text past the bound comes back empty rather than silently
    // cut.
    return text.status == SelectionReadStatus::Whole ? std::move(text.text) : std::string();
}

bool clipboardRequestText(uint64_t requestId, size_t maxBytes) {
    Context* context = Context::current();
    if (!context)
        return false;
    return context->withClipboard([context, requestId, maxBytes](Clipboard& clipboard) {
        // The status travels with the text, so the app can tell a cut text from a whole one and
        // also hears of a failed read.
        clipboard.requestText(maxBytes, [context, requestId](ClipboardText& text) {
            // The record belongs to no window in particular.
            std::lock_guard lock(context->mutex);
            const WindowHandle main = context->getMainWindow();
            context->eventQueue.postClipboardTextEvent(main == kNoWindow ? 0 : main, requestId, text.status,
                                                       std::move(text.text));
        });
    });
}

bool clipboardHasImage() {
    // give takes its result by reference to move from it, while this receiver gets a plain bool,
    // so the bool is wrapped in a named object.
    struct Offer {
        bool offered = false;
    };
    return awaitOnMain<Offer>([](Clipboard& clipboard, auto give) {
               clipboard.requestHasImage([give](bool offered) {
                   Offer offer{offered};
                   give(offer);
               });
           })
        .offered;
}

ClipboardImage clipboardGetImage() {
    return awaitOnMain<ClipboardImage>(
        [](Clipboard& clipboard, auto give) { clipboard.requestImage(give); });
}

} // namespace detached
