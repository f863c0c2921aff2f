#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#undef None

namespace detached::test {

// How a selection owner answers a request for its data.
enum class Answer {
    AtOnce,       // the whole data in one property
    InPieces,     // the property built by appending pieces, then the notice
    SlowPieces,   // as InPieces in kSlowSteps pieces, kStepPause before each
    Incr,         // INCR chunks, each as soon as the last one is deleted
    Never,        // takes the request and says nothing
    DiesMidIncr,  // a few INCR chunks, then its connection ends
    IncrForever,  // INCR chunks that never end
    Trickle,      // INCR chunks of one byte at a slow pace, then the end
    SlowIncr,     // INCR chunks as Incr, each kSlowChunkPause after the last was taken
    NoiseFirst,   // a long run of notices that answer nothing, then the data
    WhenReleased, // holds each request until the test releases it, then the whole data
};

// An X client of its own on a thread of its own that owns a selection and
// answers every request for any target but TARGETS with its data, typed
// as given, the way its Answer says.
class SelectionSource {
public:
    static constexpr size_t kChunkBytes = 64 << 10;
    // The slow answers' steps: seconds in all.
    static constexpr int kSlowSteps = 400;
    static constexpr auto kStepPause = std::chrono::milliseconds(10);
    // SlowIncr: 16 MiB take over 15 s at this pace, a chunk at a time.
    static constexpr auto kSlowChunkPause = std::chrono::milliseconds(60);

    SelectionSource(const char* displayName, const char* selection, Answer answer, std::string data,
                    const char* type = "UTF8_STRING");
    ~SelectionSource();
    SelectionSource(const SelectionSource&) = delete;
    SelectionSource& operator=(const SelectionSource&) = delete;

    // Requests taken so far, and the time the last one asked as of.
    int requests() const { return requestCount.load(); }
    unsigned long lastRequestTime() const { return lastTime.load(); }
    // WhenReleased: answers the requests held and any later one at once.
    void release() { released = true; }
    // Requests answered after their release; the server has each answer.
    int releasedAnswers() const { return releasedCount.load(); }

private:
    void serve();
    void answer(const XSelectionRequestEvent& request);
    void notify(const XSelectionRequestEvent& request, Atom property);
    void giveAtOnce(const XSelectionRequestEvent& request);
    void giveInPieces(const XSelectionRequestEvent& request, size_t piece, std::chrono::milliseconds pause);
    void answerReleased();
    void sendChunk();

    Display* display;
    Window window;
    Atom selection, type, incr;
    Answer how;
    std::string data;
    Window requestor = 0;
    Atom property = 0;
    size_t sent = 0;
    bool sending = false;
    std::vector<XSelectionRequestEvent> held;
    std::atomic<int> requestCount{0};
    std::atomic<unsigned long> lastTime{0};
    std::atomic<int> releasedCount{0};
    std::atomic<bool> released{false};
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace detached::test
