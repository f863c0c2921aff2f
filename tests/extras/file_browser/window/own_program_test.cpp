#include "support/scratch_file_system.h"
#include "support/scoped_variable.h"
#include "x_server.h"
#include "zr/file/scratch_file.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "detached/linux/xlib.h"
#include <X11/extensions/XTest.h>

// The file browser in a program of its own, while it copies a drop of
// 6,000 files of 32 KiB from a GTK 3 program: its window closed by the
// window manager's close button, the program ended by SIGTERM, also while
// the disk it writes to stopped answering (FUSE, its process stopped), or
// killed outright. The drop is the window's: it stops with it, says what it
// copied and what not, and never leaves a file cut short under its name.

namespace file_browser_program_test {
namespace {

namespace fs = std::filesystem;
using detached::test::ChildProcess;

constexpr int kFiles = 6000;
constexpr size_t kFileBytes = 32 * 1024;

std::string takeName(int i) {
    return "take " + std::to_string(i) + ".txt";
}

// The bytes of take i: its number, then a letter of its own.
std::string takeBytes(int i) {
    std::string bytes(kFileBytes, char('a' + i % 26));
    const std::string number = std::to_string(i) + "\n";
    bytes.replace(0, number.size(), number);
    return bytes;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a folder holds: the copies under their names, and scratch files.
struct Held {
    std::set<std::string> named;
    size_t scratch = 0;
};

Held heldIn(const fs::path& folder) {
    Held held;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        long pid = 0;
        if (zr::isScratchFileName(name, pid) || zr::isPendingScratchName(name, pid))
            ++held.scratch;
        else
            held.named.insert(name);
    }
    return held;
}

// Copies take 0 ... take count-1, each whole, and nothing else by name.
void expectWholeTakes(const fs::path& folder, const std::set<std::string>& named, int count) {
    EXPECT_EQ(named.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(takeName(i));
        ASSERT_TRUE(named.contains(takeName(i)));
        EXPECT_EQ(readAll(folder / takeName(i)), takeBytes(i)) << "a copy under its name is whole";
    }
}

// What the program says of a drop it stopped: the count it copied, and
// whether an entry was left under way.
struct StopReport {
    bool found = false;
    int copied = -1;
    bool underWay = false;
};

StopReport stopReportIn(const std::vector<std::string>& lines, const fs::path& target) {
    StopReport report;
    const std::string start = "Copying into '" + target.string() + "' stopped when its window closed";
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) != 0) continue;
        report.found = true;
        report.underWay = line.find("under way") != std::string::npos;
        const size_t colon = line.find(": ", start.size());
        if (colon != std::string::npos) report.copied = std::atoi(line.c_str() + colon + 2);
        const std::string of = " of " + std::to_string(kFiles) + " entries copied";
        EXPECT_NE(line.find(of), std::string::npos) << line;
        if (report.copied < kFiles) {
            const std::string rest = std::to_string(kFiles - report.copied) + " not copied, from '";
            EXPECT_NE(line.find(rest), std::string::npos) << line;
        }
    }
    return report;
}

// Where the threads of a process wait inside the kernel, those that are in
// anything but a wait for a lock or for input: their names and the kernel's
// stack of each, for a failure message.
std::string threadsInTheKernel(pid_t pid) {
    std::string out;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const std::string wchan = readAll(task.path() / "wchan");
        if (wchan.rfind("futex", 0) == 0 || wchan.rfind("poll", 0) == 0 || wchan.rfind("do_epoll", 0) == 0) continue;
        out += readAll(task.path() / "comm") + readAll(task.path() / "stack");
    }
    return out;
}

// Whether the child ended, without taking its exit status.
bool hasEnded(const ChildProcess& child) {
    siginfo_t info{};
    return child.processId() <= 0 ||
           (::waitid(P_PID, id_t(child.processId()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0);
}

// The next line a child writes, however long it takes while it runs (an
// instrumented build is slow), up to a bound that only guards against a
// hang; empty when it ended first or the bound passed.
std::string nextLineOf(ChildProcess& child) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (;;) {
        std::string line = child.readLine();
        if (!line.empty()) return line;
        if (hasEnded(child) || std::chrono::steady_clock::now() > giveUp) return {};
    }
}

// How the test ends the program while it copies.
enum class End { CloseButton, Terminate };

class FileBrowserProgramConcurrent : public testing::Test {
protected:
    void SetUp() override {
        if (!detached::test::XServer::shared().isRunning()) GTEST_SKIP() << "no Xvfb";
        x = XOpenDisplay(detached::test::XServer::shared().display());
        ASSERT_NE(x, nullptr);
        dir = fs::temp_directory_path() / ("file-browser-program-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "from");
        std::ofstream uris(dir / "uris");
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream(dir / "from" / takeName(i), std::ios::binary) << takeBytes(i);
            uris << "file://" << (dir / "from").string() << "/take%20" << i << ".txt\n";
        }
    }
    void TearDown() override {
        if (stoppedFuse > 0) ::kill(stoppedFuse, SIGCONT);
        program.reset();
        if (x != nullptr) XCloseDisplay(x);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Starts the program on `root`; false when its window and the row of
    // `row` were not told.
    bool startProgram(const fs::path& root, const std::string& row = {}) {
        std::vector<std::string> args{FILE_BROWSER_PROGRAM, root.string()};
        if (!row.empty()) args.push_back(row);
        program = std::make_unique<ChildProcess>(args, std::string(), true);
        const std::string window = readUntil("window ");
        if (window.empty()) return false;
        xWindow = std::stoul(window.substr(7));
        if (row.empty()) return true;
        std::istringstream where(readUntil("row " + row + " ").substr(5 + row.size()));
        int x0 = -1, y0 = -1;
        where >> x0 >> y0;
        ::Window child = 0;
        XTranslateCoordinates(x, ::Window(xWindow), DefaultRootWindow(x), x0, y0, &rowX, &rowY, &child);
        return x0 >= 0;
    }

    // The program's next line that begins with `start`, the lines before it
    // kept; empty when the program ended or went quiet first.
    std::string readUntil(const std::string& start) {
        for (std::string line = nextLineOf(*program); !line.empty(); line = nextLineOf(*program)) {
            said.push_back(line);
            if (line.rfind(start, 0) == 0) return line;
        }
        return {};
    }

    // A GTK 3 program drags every take onto the row "target" as a file
    // manager does: a press and a move on its own window, then, once its
    // drag has begun, moves around the program's window into the row from
    // its side, so that every position the program hears is over the row;
    // the release once GTK heard the copy. Empty when GTK hears the drop
    // taken, else what went wrong.
    std::string dragTakesOntoTheRow() {
        // Places taken in turn: a drag's window is gone long before its
        // place comes round again.
        const int place = gtkDrags++ % 4;
        const int kLeft = 700 + 160 * place, kTop = 900;
        ChildProcess gtk({GTK_DRAG_SOURCE, (dir / "uris").string(), std::to_string(kLeft), std::to_string(kTop)},
                         std::string(), true);
        if (nextLineOf(gtk) != "ready") return "GTK showed no window";
        XTestFakeMotionEvent(x, -1, kLeft + 60, kTop + 60, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XSync(x, False);
        XTestFakeMotionEvent(x, -1, kLeft + 40, kTop + 40, CurrentTime);
        XSync(x, False);
        const std::string ended = [&]() -> std::string {
            if (nextLineOf(gtk) != "began") return "GTK's drag never began";
            XWindowAttributes shown{};
            XGetWindowAttributes(x, ::Window(xWindow), &shown);
            int left = 0, top = 0;
            ::Window child = 0;
            XTranslateCoordinates(x, ::Window(xWindow), DefaultRootWindow(x), 0, 0, &left, &top, &child);
            // Below the window, left of it, then into the row.
            const int outsideX = left - 40, belowY = top + shown.height + 40;
            const int path[][2] = {{kLeft + 40, kTop + 40}, {outsideX, std::max(belowY, kTop + 40)},
                                   {outsideX, rowY}, {rowX, rowY}};
            for (size_t leg = 1; leg < std::size(path); ++leg)
                for (int step = 1; step <= 10; ++step) {
                    XTestFakeMotionEvent(x, -1, path[leg - 1][0] + (path[leg][0] - path[leg - 1][0]) * step / 10,
                                         path[leg - 1][1] + (path[leg][1] - path[leg - 1][1]) * step / 10,
                                         CurrentTime);
                    XSync(x, False);
                    ::poll(nullptr, 0, 10);
                }
            std::string line;
            do line = nextLineOf(gtk);
            while (!line.empty() && line != "action 2");
            if (line.empty()) return "GTK never heard the copy";
            XTestFakeMotionEvent(x, -1, rowX + 2, rowY, CurrentTime);
            XSync(x, False);
            XTestFakeButtonEvent(x, 1, False, CurrentTime);
            XSync(x, False);
            do line = nextLineOf(gtk);
            while (!line.empty() && line.rfind("dropped", 0) != 0);
            return line == "dropped 1" ? "" : "GTK's drag ended with '" + line + "'";
        }();
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
        return ended;
    }

    void end(End how) {
        if (how == End::CloseButton)
            detached::test::requestWindowClose(x, xWindow);
        else
            ::kill(program->processId(), SIGTERM);
    }

    bool windowIsThere() {
        ::Window rootWindow = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync(x, False);
        if (XQueryTree(x, DefaultRootWindow(x), &rootWindow, &parent, &children, &count) == 0) return false;
        const bool there = std::find(children, children + count, ::Window(xWindow)) != children + count;
        XFree(children);
        return there;
    }

    Display* x = nullptr;
    fs::path dir;
    std::unique_ptr<ChildProcess> program;
    std::vector<std::string> said;
    unsigned long xWindow = 0;
    int rowX = 0, rowY = 0;
    int gtkDrags = 0;
    pid_t stoppedFuse = -1;
};

struct EndCase {
    const char* name;
    End how;
};
const EndCase kEnds[] = {{"the window manager's close button", End::CloseButton}, {"SIGTERM", End::Terminate}};

// The copy holds at its 100th file until the program shuts down: the close
// or the signal comes while the drop runs. The drop stops within a file or
// two, the window goes, the program ends, and what it copied is whole and
// is what it says.
TEST_F(FileBrowserProgramConcurrent, AWindowClosedOrEndedMidDropStopsTheDropAndSaysWhatItCopied) {
    const zr::test::ScopedVariable hold("ZR_TEST_HOLD_COPY", "100");
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.name);
        said.clear();
        const fs::path target = dir / "shown" / "target";
        fs::remove_all(dir / "shown");
        fs::create_directories(target);
        ASSERT_TRUE(startProgram(dir / "shown", "target"));
        ASSERT_EQ(dragTakesOntoTheRow(), "");
        ASSERT_FALSE(readUntil("holding ").empty()) << "the copy never reached its 100th file";
        end(c.how);
        ASSERT_FALSE(readUntil("ended").empty()) << "the program did not end";
        EXPECT_EQ(program->waitExit(std::chrono::seconds(60)), 0);
        EXPECT_FALSE(windowIsThere());
        const Held held = heldIn(target);
        const StopReport report = stopReportIn(said, target);
        ASSERT_TRUE(report.found) << testing::PrintToString(said);
        EXPECT_GE(report.copied, 99);
        EXPECT_LT(report.copied, kFiles) << "the drop went on after its window";
        expectWholeTakes(target, held.named, report.copied);
        if (!report.underWay) {
            EXPECT_EQ(held.scratch, 0u) << "the file under way was removed";
        }
    }
}

// The disk the drop writes to stops answering (bindfs stopped): the window
// still goes and the program still ends, leaving the worker that waits on
// the disk behind. Once the disk answers again nothing more is copied.
TEST_F(FileBrowserProgramConcurrent, AWindowClosedOrEndedWhileItsDiskStallsEndsAllTheSame) {
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.name);
        said.clear();
        std::error_code ignored;
        fs::remove_all(dir / "scratch", ignored);
        // Without FUSE's caches every look up of a path asks bindfs, so
        // that whatever waits on the disk once it is stopped does so at once.
        zr::test::ScratchFileSystem disk(zr::test::FileSystemKind::Fuse, (dir / "disk").string(),
                                         (dir / "scratch").string(), false,
                                         "entry_timeout=0,attr_timeout=0,negative_timeout=0");
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        // Read past FUSE, which no longer answers once stopped.
        const fs::path backing = dir / "scratch" / "backing" / "target";
        fs::create_directories(dir / "disk" / "target");
        ASSERT_TRUE(startProgram(dir / "disk", "target"));
        ASSERT_EQ(dragTakesOntoTheRow(), "");
        const auto start = std::chrono::steady_clock::now();
        while (heldIn(backing).named.size() < 20) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << "the copy never began";
            ::poll(nullptr, 0, 5);
        }
        stoppedFuse = disk.fuseProcess();
        ASSERT_EQ(::kill(stoppedFuse, SIGSTOP), 0);
        end(c.how);
        EXPECT_FALSE(readUntil("ended").empty())
            << "the program waited for the disk:\n" << threadsInTheKernel(program->processId());
        EXPECT_FALSE(windowIsThere());
        const size_t whenEnded = heldIn(backing).named.size();
        ::kill(stoppedFuse, SIGCONT);
        stoppedFuse = -1;
        EXPECT_EQ(program->waitExit(std::chrono::seconds(60)), 0);
        const Held held = heldIn(backing);
        EXPECT_LE(held.named.size(), whenEnded + 1) << "the copy went on once the disk answered";
        const StopReport report = stopReportIn(said, dir / "disk" / "target");
        ASSERT_TRUE(report.found) << testing::PrintToString(said);
        EXPECT_LT(report.copied, kFiles);
        // The entry under way may still have got its name as the disk came back.
        const int named = int(held.named.size());
        EXPECT_TRUE(named == report.copied || (report.underWay && named == report.copied + 1))
            << named << " named, " << report.copied << " told";
        expectWholeTakes(backing, held.named, named);
        program.reset();
    }
}

// SIGKILL while a copy is under way (its scratch file made, its bytes not
// yet written): no file under its name is shorter than its source, and the
// next look at the folder, by the program started again, clears the
// scratch file the kill left.
TEST_F(FileBrowserProgramConcurrent, AKillMidDropLeavesNoShortFileAndTheNextLookClearsWhatItLeft) {
    const fs::path target = dir / "shown" / "target";
    fs::create_directories(target);
    {
        const zr::test::ScopedVariable hold("ZR_TEST_HOLD_COPY", "100");
        const zr::test::ScopedVariable forGood("ZR_TEST_HOLD_UNTIL", "kill");
        ASSERT_TRUE(startProgram(dir / "shown", "target"));
        ASSERT_EQ(dragTakesOntoTheRow(), "");
        ASSERT_FALSE(readUntil("holding ").empty()) << "the copy never reached its 100th file";
    }
    ::kill(program->processId(), SIGKILL);
    EXPECT_EQ(program->waitExit(std::chrono::seconds(60)), 128 + SIGKILL);
    const Held killed = heldIn(target);
    expectWholeTakes(target, killed.named, 99);
    EXPECT_FALSE(killed.named.contains(takeName(99))) << "the copy cut short has no name";
    EXPECT_EQ(killed.scratch, 1u);
    // Its own folder as the root: the first listing is the look.
    ASSERT_TRUE(startProgram(target));
    const auto start = std::chrono::steady_clock::now();
    while (heldIn(target).scratch > 0) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "the leftover stayed";
        ::poll(nullptr, 0, 5);
    }
    EXPECT_EQ(heldIn(target).named, killed.named) << "nothing else went";
    ::kill(program->processId(), SIGTERM);
    EXPECT_EQ(program->waitExit(std::chrono::seconds(60)), 0);
}

} // namespace
} // namespace file_browser_program_test
