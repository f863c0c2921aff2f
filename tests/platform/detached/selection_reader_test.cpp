#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "detached/linux/selection_reader.h"
#include "selection_source.h"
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

// One read on a window of this connection.
SelectionData readSelection(Display* display, const char* selectionName, size_t maxBytes,
                            std::chrono::milliseconds idle) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    SelectionReader reader;
    reader.init(display, window, "ZR_TEST_DATA");
    reader.setIdleTimeout(idle);
    std::optional<SelectionData> result;
    reader.start(XInternAtom(display, selectionName, False), XInternAtom(display, "UTF8_STRING", False),
                 CurrentTime, maxBytes, [&](SelectionData& data) { result = std::move(data); });
    runUntilEnded(display, reader, result);
    XDestroyWindow(display, window);
    XSync(display, False);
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
        SelectionSource source(test::XServer::shared().display(), "ZR_TEST_SELECTION", c.answer, c.offered);
        const SelectionData data = readSelection(display, "ZR_TEST_SELECTION", c.maxBytes, c.idle);
        EXPECT_EQ(data.status, c.status) << describe(data.status);
        ASSERT_EQ(data.bytes.size(), c.keptBytes);
        EXPECT_TRUE(data.bytes == c.offered.substr(0, c.keptBytes));
        if (c.keptBytes > 0) {
            EXPECT_EQ(data.type, XInternAtom(display, "UTF8_STRING", False));
        }
    }
}

TEST_F(SelectionReaderTest, ASelectionWithoutOwnerIsRefusedAtOnce) {
    const SelectionData data = readSelection(display, "ZR_TEST_UNOWNED", 1000, SelectionReader::kIdleTimeout);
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

} // namespace
} // namespace detached
