/*
 * Exercises the file side of the GUI driver: a command file is put in place, one onFrame() call
 * polls it, and the answer file is read back. send() does these three steps in that order. Other
 * tests check what the driver leaves on disk, namely the modes of its files, the registry entry
 * and the clean-up at stop or program end. The rest covers its helpers for JSON and tokens, the
 * event ring, the pointer overlay and the switch in the environment.
 */
#include "driver_fixture.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::test {
namespace {

bool exists(const std::string& path) {
    struct stat st;
    // lstat looks at the name itself and does not follow a link, so a link counts as existing even
    // when its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

class GUIDriverTest : public DriverFixture {
protected:
    // Writes the command file as an outside program does, then polls once.
    std::string send(const std::string& text) {
        writeCommands(text);
        driver.onFrame();
        return readFile(resp);
    }
    void writeCommands(const std::string& text, mode_t mode = 0600) {
        // The text is written under another name and then renamed, so a poll finds either no
        // command file or a whole one, never half of it.
        const std::string temp = cmd + ".new";
        {
            // The inner block closes the stream, and with it writes out the text, before the file
            // gets its mode and its final name.
            std::ofstream out(temp, std::ios::binary);
            out << text;
        }
        ::chmod(temp.c_str(), mode);
        // ASSERT_EQ returns from the function on failure, which is why this one returns nothing.
        ASSERT_EQ(::rename(temp.c_str(), cmd.c_str()), 0);
    }

};

TEST_F(GUIDriverTest, RequestNumberHeadsTheAnswer) {
    struct Case {
        const char* file;
        const char* answer;
    };
    // Each non-empty line is run, and the answer left is that of the last. A first line starting
    // with #req, in either case, sets the number, which is 0 if it cannot be read; other lines
    // starting with # are skipped. After a leading blank, #req is taken as a command. Line breaks
    // may be \n, \r or both.
    const Case cases[] = {
        {"#req 7\nNOPE\n", "#req 7\nERROR unknown command: NOPE\n"},
        {"NOPE\n", "ERROR unknown command: NOPE\n"},
        {"#REQ 12\nnope", "#req 12\nERROR unknown command: nope\n"},
        {"#req\nX", "#req 0\nERROR unknown command: X\n"},
        {"#req abc\nX", "#req 0\nERROR unknown command: X\n"},
        {"# a comment\nX", "ERROR unknown command: X\n"},
        {" #req 3\n", "ERROR unknown command: #req\n"},
        {"#req 9\r\nA\r\n\r\nB", "#req 9\nERROR unknown command: B\n"},
        {"A\rB\r", "ERROR unknown command: B\n"},
        {"wait 0\n", "OK\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Takes away the last case's answer, so that it cannot pass for this one.
        std::remove(resp.c_str());
        EXPECT_EQ(send(c.file), c.answer);
        EXPECT_FALSE(exists(cmd)) << "the command file is taken once";
        EXPECT_FALSE(exists(resp + ".tmp"));
        // Uses up the frame that WAIT 0 still holds back, so a row added after it would be read at
        // its first poll.
        driver.onFrame();
    }
}

TEST_F(GUIDriverTest, WaitAnswersAtOnceAndSkipsFramesAndTheRestOfTheFile) {
    EXPECT_EQ(send("WAIT 5\nNOPE\n"), "OK\n") << "the line after WAIT is dropped";
    writeCommands("NOPE\n");
    // WAIT 5 skips exactly five polls and leaves the command file lying; the sixth, after the
    // loop, takes it.
    for (int i = 0; i < 5; ++i) {
        driver.onFrame();
        EXPECT_TRUE(exists(cmd)) << "frame " << i << " is skipped";
    }
    driver.onFrame();
    EXPECT_FALSE(exists(cmd));
    EXPECT_EQ(readFile(resp), "ERROR unknown command: NOPE\n");
    // No number, zero, a negative one and a word all count as a wait of one frame.
    for (const char* arg : {"WAIT", "WAIT 0", "WAIT -3", "WAIT x"}) {
        send(arg);
        EXPECT_EQ(driver.getWaitFrames(), 1) << arg;
        // Spends that one frame, or the next send() would be skipped.
        driver.onFrame();
    }
}

// WAIT 2000000000 would read no command for about a year: past its bound it
// answers an error and waits not at all, as TOUCHPAD_PAN does for steps.
TEST_F(GUIDriverTest, WaitIsBounded) {
    struct Case {
        const char* command;
        const char* answer;
        // Frames still to be skipped right after the command; 0 for a refused one, so polling goes
        // on at once.
        int frames;
    } const cases[] = {
        {"WAIT 1000", "OK\n", 1000},
        {"WAIT 1001", "ERROR too many frames: 1001 (at most 1000)\n", 0},
        {"WAIT 2000000000", "ERROR too many frames: 2000000000 (at most 1000)\n", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(c.command), c.answer);
        EXPECT_EQ(driver.getWaitFrames(), c.frames) << c.command;
        // The bound of 2000 lets the test end even if the count never fell; WAIT 1000 needs half
        // of it.
        for (int frame = 0; frame < 2000 && driver.getWaitFrames() > 0; ++frame)
            driver.onFrame();
    }
    EXPECT_EQ(send("NOPE"), "ERROR unknown command: NOPE\n") << "the next file is read at once";
}

// A program run with the driver's default files: when it ends, the folder
// of its own goes with the answers in it and a command file it never read,
// and so does the registry entry. The child process starts the driver as
// the program does and leaves through exit.
TEST(GUIDriverDefaultFolder, GoesWithWhatTheDriverWroteWhenTheProgramEnds) {
    // In this style the child starts the test program anew instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: it finds the parent's
    // note file in the environment.
    if (std::getenv("ZR_TEST_DRIVER_NOTE") == nullptr)
        ::setenv("ZR_TEST_DRIVER_NOTE", tempPath("driver-folder").c_str(), 1);
    // Parent and child both arrive here with the same path, set by the parent and inherited by the
    // child.
    const std::string note = std::getenv("ZR_TEST_DRIVER_NOTE");
    auto runAndEnd = [&note] {
        ::setenv("ZR2_GUI_DRIVER", "1", 1);
        ::unsetenv("ZR2_GUI_CMD_PATH");
        ::unsetenv("ZR2_GUI_RESP_PATH");
        GUIDriver* driver = GUIDriver::startIfEnabled();
        // A code of its own, so a driver that did not start fails the expected exit with 0.
        if (driver == nullptr) std::exit(2);
        driver->executeCommand("WAIT 3");
        // No frame runs after this, so the file is still unread when the program ends. The stream
        // is a temporary and closes with the statement.
        std::ofstream(driver->getCmdPath()) << "NOPE\n";
        // The note file carries the two paths to the parent, which cannot see the child's
        // variables.
        std::ofstream(note) << driver->getPrivateFolder() << "\n" << driver->getRegistryPath();
        // std::exit runs the exit handlers and destroys static objects, which gives the driver its
        // chance to clean up; _exit would skip both.
        std::exit(0);
    };
    EXPECT_EXIT(runAndEnd(), testing::ExitedWithCode(0), "");
    std::ifstream in(note);
    std::string folder, registry;
    std::getline(in, folder);
    std::getline(in, registry);
    std::remove(note.c_str());
    ::unsetenv("ZR_TEST_DRIVER_NOTE");
    // Checked before the paths are used: with an empty folder name the checks below would look in
    // the root folder and pass without proving anything.
    ASSERT_EQ(folder.rfind("/tmp/zr2_pid_", 0), 0u) << folder;
    EXPECT_FALSE(exists(folder + "/resp.txt"));
    EXPECT_FALSE(exists(folder + "/cmd.txt"));
    EXPECT_FALSE(exists(folder));
    // An empty path never exists, so the next check means something only once this one holds.
    EXPECT_FALSE(registry.empty());
    EXPECT_FALSE(exists(registry));
}

TEST_F(GUIDriverTest, AnswersAreFreshPrivateFilesThatReplaceLinks) {
    const std::string victim = tempPath("victim.txt");
    {
        std::ofstream out(victim);
        out << "keep";
    }
    // Links stand at both names the driver writes, the answer and its temporary file, and both
    // lead to the same victim.
    ASSERT_EQ(::symlink(victim.c_str(), resp.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (resp + ".tmp").c_str()), 0);
    EXPECT_EQ(send("NOPE"), "ERROR unknown command: NOPE\n");
    EXPECT_EQ(readFile(victim), "keep") << "neither link was written through";
    struct stat st;
    // lstat again: stat would follow a link and report the file behind it as regular.
    ASSERT_EQ(::lstat(resp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::remove(victim.c_str());
}

TEST_F(GUIDriverTest, OnlyTheLastAnswerOfAFileRemains) {
    // Each command's answer replaces the one before, but the request number stays at the head.
    EXPECT_EQ(send("#req 4\nONE\nTWO\n"), "#req 4\nERROR unknown command: TWO\n");
}

TEST_F(GUIDriverTest, StartDeletesStaleFiles) {
    // Written without a poll, so the file is still there when the second driver starts on the same
    // paths.
    writeCommands("NOPE");
    {
        std::ofstream out(resp);
        out << "old";
    }
    GUIDriver other;
    other.start(cmd.c_str(), resp.c_str());
    EXPECT_FALSE(exists(cmd));
    EXPECT_FALSE(exists(resp));
    EXPECT_TRUE(ProcessFrameState::instance().continuousRepaint);
    EXPECT_TRUE(ZRSystem::getOptions().showFrameRate);
    EXPECT_EQ(ZRSystem::getOptions().frameRatePosition, 3);
    EXPECT_FALSE(ZRSystem::getOptions().cacheDrawLists);
    // The options belong to the whole process, so stopping has to switch off the repaint and the
    // frame rate again, or they would stay on for later tests.
    other.stop();
    EXPECT_FALSE(ProcessFrameState::instance().continuousRepaint);
    EXPECT_FALSE(ZRSystem::getOptions().showFrameRate);
}

TEST_F(GUIDriverTest, RegistryNamesTheProcessAndItsFiles) {
    driver.writeRegistryEntry("pid_1");
    const std::string path = driver.getRegistryPath();
    // The file is named after the process id, so programs running at the same time have separate
    // entries.
    ASSERT_EQ(path, std::string(GUIDriver::kRegistryDir) + "/" + std::to_string(getpid()) + ".json");
    const std::string text = readFile(path);
    // Only the head, the id and the tail are compared, because the start time and the title vary
    // from run to run.
    EXPECT_EQ(text.rfind("{\"pid\":" + std::to_string(getpid()) + ",\"started\":", 0), 0u) << text;
    EXPECT_NE(text.find(",\"id\":\"pid_1\",\"title\":"), std::string::npos) << text;
    EXPECT_NE(text.find(",\"cmd\":\"" + cmd + "\",\"resp\":\"" + resp + "\"}\n"), std::string::npos) << text;
    struct stat st;
    ASSERT_EQ(::lstat(GUIDriver::kRegistryDir, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    driver.stop();
    EXPECT_FALSE(exists(path)) << "stopping removes the entry";
}

TEST_F(GUIDriverTest, JsonStringsEscapeControlsAndPassUtf8) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"\x7f\xc3\xa9", "\"\x7f\xc3\xa9\""},
    };
    for (const Case& c : cases) {
        std::string out;
        GUIDriver::jsonString(out, c.in);
        EXPECT_EQ(out, c.out);
    }
    std::string null;
    // A null text is written as an empty JSON string, not as the word null.
    GUIDriver::jsonString(null, static_cast<const char*>(nullptr));
    EXPECT_EQ(null, "\"\"");
}

TEST_F(GUIDriverTest, TokensAndNumbersReadAsTheyStart) {
    std::string_view text = " \tab  cd\t";
    // nextToken takes its token off the front of the view it is given, so repeated calls walk the
    // line. At the end it returns an empty token and leaves the view empty.
    EXPECT_EQ(GUIDriver::nextToken(text), "ab");
    EXPECT_EQ(GUIDriver::nextToken(text), "cd");
    EXPECT_EQ(GUIDriver::nextToken(text), "");
    EXPECT_TRUE(text.empty());
    // The leading number is read and the rest ignored. Text without a number gives 0, which a
    // caller cannot tell from a real 0.
    EXPECT_EQ(GUIDriver::parseInt("12px"), 12);
    EXPECT_EQ(GUIDriver::parseInt("abc"), 0);
    EXPECT_EQ(GUIDriver::parseInt("-7"), -7);
    EXPECT_EQ(GUIDriver::parseInt(""), 0);
    EXPECT_FLOAT_EQ(GUIDriver::parseFloat("1.5e1x"), 15.0f);
}

TEST_F(GUIDriverTest, EventsAndFocusChangesFillTheRing) {
    RecWidget* a = add("a", {0, 0, 50, 50});
    a->setID(makeZRID("a"));
    a->setIsFocusable(true);
    WidgetEvent e(EventType::Custom);
    a->invokeEvent(e);
    ZRWidget::setFocusedWidget(a, 3);
    // At least two, as giving the focus may record more than one event.
    ASSERT_GE(driver.getEventCount(), 2u);
    // eventAt takes a sequence number, and these start at 1.
    const GUIDriver::EventEntry& first = driver.eventAt(1);
    EXPECT_EQ(first.seq, 1u);
    EXPECT_EQ(first.kind, GUIDriver::WidgetEventKind);
    EXPECT_EQ(first.code, uint16_t(EventType::Custom));
    EXPECT_EQ(first.widgetIdHash, makeZRID("a"));
    EXPECT_STREQ(first.widgetIdText, "(unavailable)");
    bool sawFocus = false;
    // Searches for the entry instead of expecting it at 2, since other events may come before it.
    for (uint32_t s = 2; s <= driver.getEventCount(); ++s) {
        const GUIDriver::EventEntry& entry = driver.eventAt(s);
        if (entry.kind == GUIDriver::FocusGained && entry.widgetIdHash == makeZRID("a")) {
            sawFocus = true;
            // The second argument of setFocusedWidget arrives as the event's code.
            EXPECT_EQ(entry.code, 3);
        }
    }
    EXPECT_TRUE(sawFocus);

    const uint32_t before = driver.getEventCount();
    // Five more than the ring holds, so the slots are used again while the count keeps rising.
    for (int i = 0; i < GUIDriver::kEventRingSize + 5; ++i) driver.pushEvent(0, 1, nullptr);
    const GUIDriver::EventEntry& wrapped = driver.eventAt(driver.getEventCount());
    EXPECT_EQ(wrapped.seq, before + GUIDriver::kEventRingSize + 5);
    // An event without a widget must clear the class name, or the slot's former entry would show
    // through.
    EXPECT_EQ(wrapped.widgetClass, nullptr);
}

TEST_F(GUIDriverTest, PointerOverlayOnlyOnceThePointerIsKnown) {
    DrawList list;
    driver.onAfterPaint(&list, vp);
    // The driver has no position yet, so nothing may be drawn.
    EXPECT_TRUE(list.commands.empty());
    driver.recordPointer(40, 30);
    driver.onAfterPaint(&list, vp);
    ASSERT_GE(list.commands.size(), 4u);
    // The first shape is centred on the pointer across: 40 - 15 = 25, with a width of 30. It
    // starts one unit above it, at 30 - 1 = 29.
    EXPECT_FLOAT_EQ(list.commands[0].x, 25.0f);
    EXPECT_FLOAT_EQ(list.commands[0].y, 29.0f);
    EXPECT_FLOAT_EQ(list.commands[0].w, 30.0f);
    EXPECT_EQ(list.commands[0].color.value, 0xB4000000u);
}

TEST(GUIDriverSwitch, EnvironmentAndCommandLine) {
    struct Case {
        const char* value;
        bool on;
    };
    // An empty value or one of zeros only is off, so 00 is off as well; the other words tried are
    // on. The variable is read again at each call, or the later rows would repeat the first
    // result.
    const Case cases[] = {{"0", false}, {"00", false}, {"", false}, {"1", true}, {"yes", true}, {"true", true}};
    for (const Case& c : cases) {
        ::setenv("ZR2_GUI_DRIVER", c.value, 1);
        EXPECT_EQ(GUIDriver::isEnabled(), c.on) << "'" << c.value << "'";
    }
    ::unsetenv("ZR2_GUI_DRIVER");
    // An unset variable means off, and unsetting it also keeps the last row's value from later
    // tests.
    EXPECT_FALSE(GUIDriver::isEnabled());
}

} // namespace
} // namespace zr::test
