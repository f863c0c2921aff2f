#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "detached/linux/selection_reader.h"
#include "event_pump.h"
#include "selection_source.h"
#include "x_property.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef None

namespace detached {
namespace {

using test::Answer;
using test::SelectionSource;
using namespace std::chrono_literals;

// Lines of a file list as GTK writes it: each ends in CR LF.
std::string uriLines(int count, const std::string& stem) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "file:///home/someone/samples/" + stem + std::to_string(i) + ".wav\r\n";
    return list;
}

// A list of comment lines past 4 MiB whose last line names a file: cut
// inside that line, it would name another one.
std::string longCommentedList() {
    std::string list;
    while (list.size() < (size_t(4) << 20))
        list += "# " + std::string(97, 'c') + "\r\n";
    return list + "file:///tmp/secret-not-this.txt\r\n";
}

// Drives a read as the main loop does, events as they come and the
// deadline when nothing does, until it has ended.
void runUntilEnded(Display* display, SelectionReader& reader, const std::optional<SelectionData>& result) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!result) {
        while (!result && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            reader.handleEvent(event);
        }
        reader.expire(SelectionReader::Clock::now());
        if (result)
            break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(reader.deadline() - SelectionReader::Clock::now());
        ::poll(&connection, 1, int(std::clamp<long long>(left.count(), 0, 1000)));
    }
}

// A window of this connection to read into while it lives. Made before an
// owner and gone after it: an owner may go on writing into it after a read
// ended early, and the default error handler ends the process on a window
// that is gone.
struct Requestor {
    explicit Requestor(Display* connection)
        : display(connection), window(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)) {
        XSelectInput(display, window, PropertyChangeMask);
    }
    ~Requestor() {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;
    Display* display;
    Window window;
};

// One read on the requestor's window.
SelectionData readSelection(const Requestor& requestor, const char* selectionName, size_t maxBytes,
                            std::chrono::milliseconds idle) {
    Display* display = requestor.display;
    SelectionReader reader;
    reader.init(display, requestor.window, "ZR_TEST_DATA");
    reader.setIdleTimeout(idle);
    std::optional<SelectionData> result;
    reader.start(XInternAtom(display, selectionName, False), XInternAtom(display, "UTF8_STRING", False),
                 CurrentTime, maxBytes, [&](SelectionData& data) { result = std::move(data); });
    runUntilEnded(display, reader, result);
    return *result;
}

class SelectionReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        display = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (display)
            XCloseDisplay(display);
    }
    Display* display = nullptr;
};

// Each way an owner may answer, and what the read ends with. Silent owners
// get a short idle time; every live one the default, which a loaded machine
// never comes near between two chunks.
TEST_F(SelectionReaderTest, EndsWithTheWholeDataOrAFailureItNames) {
    const std::string longList = longCommentedList();
    const std::string gtkList = uriLines(6000, "drum hit ");
    const std::string tenMegabytes(size_t(10) << 20, 'm');
    struct Case {
        const char* name;
        Answer answer;
        const std::string& offered;
        size_t maxBytes;
        std::chrono::milliseconds idle;
        SelectionReadStatus status;
        size_t keptBytes;  // the first bytes of what was offered
    };
    const std::string small = "plain text";
    const std::string twoThousand(2000, 'x');
    const Case cases[] = {
        {"at once", Answer::AtOnce, small, 1000, SelectionReader::kIdleTimeout, SelectionReadStatus::Whole, 10},
        {"appended pieces past 4 MiB", Answer::InPieces, longList, 16 << 20, SelectionReader::kIdleTimeout,
         SelectionReadStatus::Whole, longList.size()},
        {"a GTK list of 6,000 files by INCR", Answer::Incr, gtkList, 16 << 20, SelectionReader::kIdleTimeout,
         SelectionReadStatus::Whole, gtkList.size()},
        {"10 MB by INCR", Answer::Incr, tenMegabytes, 256 << 20, SelectionReader::kIdleTimeout,
         SelectionReadStatus::Whole, tenMegabytes.size()},
        {"one property above the bound", Answer::AtOnce, twoThousand, 1000, SelectionReader::kIdleTimeout,
         SelectionReadStatus::TooLarge, 1000},
        {"appended pieces above the bound", Answer::InPieces, longList, 3 << 20, SelectionReader::kIdleTimeout,
         SelectionReadStatus::TooLarge, 3 << 20},
        {"INCR chunks for ever", Answer::IncrForever, tenMegabytes, 1 << 20, SelectionReader::kIdleTimeout,
         SelectionReadStatus::TooLarge, 1 << 20},
        {"an owner that never answers", Answer::Never, small, 1000, 200ms, SelectionReadStatus::TimedOut, 0},
        {"an owner that dies mid-INCR", Answer::DiesMidIncr, tenMegabytes, 256 << 20, SelectionReader::kIdleTimeout,
         SelectionReadStatus::OwnerGone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Requestor requestor(display);
        SelectionSource source(test::XServer::shared().display(), "ZR_TEST_SELECTION", c.answer, c.offered);
        const SelectionData data = readSelection(requestor, "ZR_TEST_SELECTION", c.maxBytes, c.idle);
        EXPECT_EQ(data.status, c.status) << describe(data.status);
        ASSERT_EQ(data.bytes.size(), c.keptBytes);
        EXPECT_TRUE(data.bytes == c.offered.substr(0, c.keptBytes));
        if (c.keptBytes > 0) {
            EXPECT_EQ(data.type, XInternAtom(display, "UTF8_STRING", False));
        }
    }
}

TEST_F(SelectionReaderTest, ASelectionWithoutOwnerIsRefusedAtOnce) {
    const SelectionData data =
        readSelection(Requestor(display), "ZR_TEST_UNOWNED", 1000, SelectionReader::kIdleTimeout);
    EXPECT_EQ(data.status, SelectionReadStatus::Refused);
    EXPECT_TRUE(data.bytes.empty());
}

// An owner still sending chunks for a transfer given up must not mix them
// into the next read from another owner.
TEST_F(SelectionReaderTest, AnAbandonedTransferDoesNotLeakIntoTheNextRead) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    SelectionReader reader;
    reader.init(display, window, "ZR_TEST_DATA");
    const std::string endless(256 << 10, 'e');
    std::optional<SelectionData> result;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    {
        SelectionSource hostile(test::XServer::shared().display(), "ZR_TEST_FIRST", Answer::IncrForever, endless);
        reader.start(XInternAtom(display, "ZR_TEST_FIRST", False), utf8, CurrentTime, 1 << 20,
                     [&](SelectionData& data) { result = std::move(data); });
        runUntilEnded(display, reader, result);
        EXPECT_EQ(result->status, SelectionReadStatus::TooLarge);
        result.reset();
        const std::string honest = "the second owner's text";
        SelectionSource second(test::XServer::shared().display(), "ZR_TEST_SECOND", Answer::AtOnce, honest);
        reader.start(XInternAtom(display, "ZR_TEST_SECOND", False), utf8, CurrentTime, 1 << 20,
                     [&](SelectionData& data) { result = std::move(data); });
        runUntilEnded(display, reader, result);
        EXPECT_EQ(result->status, SelectionReadStatus::Whole);
        EXPECT_EQ(result->bytes, honest);
    }
    XDestroyWindow(display, window);
}

// Two readers on one connection whose properties have the same names, each
// on a window of its own, read INCR answers at once: each takes the answer
// and the chunks on its own window and leaves the other's alone, though it
// is handed every event first.
TEST_F(SelectionReaderTest, ReadersOfOneNameOnTwoWindowsTakeOnlyTheirOwnNotices) {
    struct Read {
        Read(const char* name, char fill) : selection(name), offered(3 * SelectionSource::kChunkBytes, fill) {}
        const char* selection;
        std::string offered;
        Window window = 0;
        SelectionReader reader;
        std::optional<SelectionData> result;
    };
    Read reads[2] = {{"ZR_TEST_FIRST", 'a'}, {"ZR_TEST_SECOND", 'b'}};
    SelectionSource first(test::XServer::shared().display(), reads[0].selection, Answer::Incr, reads[0].offered);
    SelectionSource second(test::XServer::shared().display(), reads[1].selection, Answer::Incr, reads[1].offered);
    for (Read& read : reads) {
        read.window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, read.window, PropertyChangeMask);
        read.reader.init(display, read.window, "ZR_TEST_DATA");
        read.reader.start(XInternAtom(display, read.selection, False), XInternAtom(display, "UTF8_STRING", False),
                          CurrentTime, 1 << 20, [&read](SelectionData& data) { read.result = std::move(data); });
    }
    EXPECT_EQ(reads[0].reader.property(), reads[1].reader.property()) << "the two properties have one name";
    const bool ended = test::pumpEventsUntil(
        display,
        [&](XEvent& event) {
            for (Read& read : reads)
                if (read.reader.handleEvent(event))
                    break;
        },
        [&] {
            for (Read& read : reads)
                read.reader.expire(SelectionReader::Clock::now());
            return reads[0].result && reads[1].result;
        });
    ASSERT_TRUE(ended);
    for (Read& read : reads) {
        SCOPED_TRACE(read.selection);
        EXPECT_EQ(read.result->status, SelectionReadStatus::Whole) << describe(read.result->status);
        EXPECT_TRUE(read.result->bytes == read.offered);
        XDestroyWindow(display, read.window);
    }
}

// Reads on one window, driven as the main loop drives them.
class SelectionReads : public SelectionReaderTest {
protected:
    void SetUp() override {
        SelectionReaderTest::SetUp();
        if (HasFatalFailure())
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
        reader.init(display, window, "ZR_TEST_DATA");
        // Only the owners end these reads.
        reader.setIdleTimeout(std::chrono::minutes(10));
        reader.setWholeTimeout(std::chrono::minutes(10));
    }
    void TearDown() override {
        if (display)
            XDestroyWindow(display, window);
        SelectionReaderTest::TearDown();
    }
    void ask(const char* selectionName) {
        result.reset();
        reader.start(atom(selectionName), atom("UTF8_STRING"), CurrentTime, 1 << 20,
                     [&](SelectionData& data) { result = std::move(data); });
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    template <typename Condition> bool pumpUntil(Condition done) {
        return test::pumpEventsUntil(display, [&](XEvent& event) { reader.handleEvent(event); }, done);
    }

    Window window = 0;
    SelectionReader reader;
    std::optional<SelectionData> result;
};

// The first owner answers only once the read it was asked for was given up
// and the next one waits on another owner: its answer is not the next
// read's, and its property is used again only after it came.
TEST_F(SelectionReads, ALateAnswerIsNotTakenForTheNextRead) {
    SelectionSource first(test::XServer::shared().display(), "ZR_TEST_LATE", Answer::WhenReleased, "LATE-OLD");
    ask("ZR_TEST_LATE");
    const Atom firstProperty = reader.property();
    ASSERT_TRUE(pumpUntil([&] { return first.requests() == 1; }));
    reader.cancel();
    ASSERT_TRUE(result && result->status == SelectionReadStatus::Cancelled);
    SelectionSource second(test::XServer::shared().display(), "ZR_TEST_LATE", Answer::WhenReleased, "NEW");
    ask("ZR_TEST_LATE");
    const Atom secondProperty = reader.property();
    EXPECT_NE(secondProperty, firstProperty) << "a property an owner may still answer into is not reused";
    ASSERT_TRUE(pumpUntil([&] { return second.requests() == 1; }));
    first.release();
    ASSERT_TRUE(pumpUntil([&] { return first.releasedAnswers() == 1; }));
    EXPECT_FALSE(result) << "the first owner's late answer ended the second read";
    EXPECT_TRUE(reader.isReading());
    second.release();
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, SelectionReadStatus::Whole) << describe(result->status);
    EXPECT_EQ(result->bytes, "NEW");
    // Both answered now: the next read takes one of their properties, and
    // the late answer was cleared from ours.
    ask("ZR_TEST_LATE");
    const Atom third = reader.property();
    EXPECT_TRUE(third == firstProperty || third == secondProperty) << "a third property was made";
    reader.cancel();
    char* name = XGetAtomName(display, firstProperty);
    EXPECT_EQ(test::readProperty(display, window, name), "") << "the late answer is left on the window";
    XFree(name);
}

// An owner that lost the selection gives nothing more to a read asked of
// it: the read ends at the change, not after the idle time, and the next
// one asks the new owner.
TEST_F(SelectionReads, AReadEndsWhenAnotherClientTakesTheSelection) {
    auto silent = std::make_unique<SelectionSource>(test::XServer::shared().display(), "ZR_TEST_TAKEN", Answer::Never,
                                                    "never sent");
    ask("ZR_TEST_TAKEN");
    ASSERT_TRUE(pumpUntil([&] { return silent->requests() == 1; }));
    SelectionSource taker(test::XServer::shared().display(), "ZR_TEST_TAKEN", Answer::AtOnce, "fresh");
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); })) << "the read waits at an owner that lost the selection";
    EXPECT_EQ(result->status, SelectionReadStatus::OwnerChanged) << describe(result->status);
    EXPECT_TRUE(result->bytes.empty());
    ask("ZR_TEST_TAKEN");
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, SelectionReadStatus::Whole);
    EXPECT_EQ(result->bytes, "fresh");
    // The owner the first read was asked of is still there, only no longer
    // the owner; its going later ends nothing.
    silent.reset();
    EXPECT_FALSE(reader.isReading());
}

// An owner that builds its answer in pieces, each well within the idle
// time and all of them past it, is heard with each piece: once past the
// bound the read is over as too large, with the bound's first bytes,
// before the owner has told.
TEST_F(SelectionReads, AnAnswerAppendedPastTheBoundIsTooLargeBeforeItsOwnerTells) {
    const std::string offered = longCommentedList();
    SelectionSource slow(test::XServer::shared().display(), "ZR_TEST_SLOW", Answer::SlowPieces, offered);
    reader.setIdleTimeout(SelectionSource::kSlowSteps * SelectionSource::kStepPause / 2);
    ask("ZR_TEST_SLOW");
    ASSERT_TRUE(pumpUntil([&] {
        reader.expire(SelectionReader::Clock::now());
        return result.has_value();
    }));
    EXPECT_EQ(result->status, SelectionReadStatus::TooLarge) << describe(result->status);
    ASSERT_EQ(result->bytes.size(), size_t(1) << 20);
    EXPECT_TRUE(result->bytes == offered.substr(0, size_t(1) << 20));
}

// An owner that sends a byte at a time, each well within the idle time,
// still cannot hold a read past its bound on the whole time; the owner's
// pace cannot reach the end before it.
TEST_F(SelectionReads, ATricklingOwnerIsGivenUpAtTheWholeBound) {
    const std::string trickled(SelectionSource::kSlowSteps, 't');
    SelectionSource trickle(test::XServer::shared().display(), "ZR_TEST_TRICKLE", Answer::Trickle, trickled);
    reader.setIdleTimeout(SelectionReader::kIdleTimeout);
    reader.setWholeTimeout(300ms);
    ask("ZR_TEST_TRICKLE");
    ASSERT_TRUE(pumpUntil([&] {
        reader.expire(SelectionReader::Clock::now());
        return result.has_value();
    }));
    EXPECT_EQ(result->status, SelectionReadStatus::TimedOut) << describe(result->status);
    EXPECT_TRUE(result->bytes.empty());
}

} // namespace
} // namespace detached
