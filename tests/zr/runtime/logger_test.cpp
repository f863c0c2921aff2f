/*
 * Checks how the logger filters, formats and assembles messages by attaching sinks that write down
 * the calls they receive, then checks the text that the console and debug-out sinks produce. A
 * message has to pass the logger's level and then that of the sink. logLinePrintf() gathers
 * fragments up to a newline: sinks that override the pending calls see the pieces, the others get
 * the finished line through log(). Destroying a logger commits a line still pending, so some tests
 * keep their call list outside the logger's scope and compare after it ends.
 */
#include "support/fake_backend.h"
#include "zr/runtime/log_sink_console.h"
#include "zr/runtime/log_sink_debug_out.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using zr::Logger;
using zr::LogLevel;
using zr::LogMsg;
using zr::LogSink;

namespace {

// Records every call a logger makes, as "kind:level:text".
class RecordingSink : public LogSink {
public:
    // Without a list from its caller the sink records into its own. A list passed in must outlive
    // the sink; it lets a test read the calls after a logger has deleted the sink, or see those of
    // several sinks in one sequence.
    explicit RecordingSink(LogLevel level, std::vector<std::string>* calls = nullptr)
        : LogSink(level), calls(calls != nullptr ? calls : &own) {}
    void log(const LogMsg& m) override { record("log", m); }
    // Both kinds of fragment carry just the new piece, so "x" then "y" is recorded as "new" with x
    // and "more" with y; commitPending() receives the joined text.
    void logPending(const LogMsg& m, bool isNewLine) override { record(isNewLine ? "new" : "more", m); }
    void commitPending(const LogMsg& m) override { record("commit", m); }

    std::vector<std::string>* calls;

private:
    void record(const char* kind, const LogMsg& m) {
        calls->push_back(std::string(kind) + ":" + Logger::levelToString(m.level) + ":" + m.text.toString());
    }
    std::vector<std::string> own;
};

// A sink that sees only complete messages, like the debug-out sink.
class LogOnlySink : public LogSink {
public:
    explicit LogOnlySink(std::vector<std::string>* calls) : LogSink(LogLevel::Trace), calls(calls) {}
    void log(const LogMsg& m) override { calls->push_back(m.text.toString()); }
    std::vector<std::string>* calls;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(Logger, LevelNamesAndAdmission) {
    const char* names[] = {"Never", "Trace", "Debug", "Info", "Warning", "Error"};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(Logger::levelToString(static_cast<LogLevel>(i)), names[i]);
    EXPECT_STREQ(Logger::levelToString(static_cast<LogLevel>(6)), "Unknown");

    struct Case {
        LogLevel threshold;
        LogLevel message;
        bool admitted;
    };
    // Never works in both roles: as a threshold it shuts out even Error, and as a message level it
    // is refused even by Trace. Otherwise a message passes when its level is at or above the
    // threshold.
    const Case cases[] = {
        {LogLevel::Never, LogLevel::Error, false},   {LogLevel::Trace, LogLevel::Never, false},
        {LogLevel::Trace, LogLevel::Trace, true},    {LogLevel::Info, LogLevel::Debug, false},
        {LogLevel::Info, LogLevel::Info, true},      {LogLevel::Warning, LogLevel::Error, true},
        {LogLevel::Error, LogLevel::Warning, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << Logger::levelToString(c.threshold) << " vs " << Logger::levelToString(c.message));
        EXPECT_EQ(zr::logLevelAdmits(c.threshold, c.message), c.admitted);
    }
}

TEST(Logger, EveryLevelReachesOnlyAdmittingSinksInAttachmentOrder) {
    Calls calls;
    Logger logger(qk::ImmutableString("Test"), LogLevel::Debug);
    auto* all = new RecordingSink(LogLevel::Trace, &calls);
    auto* warnings = new RecordingSink(LogLevel::Warning, &calls);
    // Lives on the stack and is attached without ownership. Declared after the logger, it is
    // destroyed first and detaches itself, so the logger is not left with a dead pointer.
    RecordingSink never(LogLevel::Never, &calls);
    logger.addSink(all, true);
    logger.addSink(&never, false);
    logger.addSink(warnings, true);
    for (uint32_t level = 0; level <= 5; ++level)
        logger.log(static_cast<LogLevel>(level), "line");
    // Of the six levels, Never is refused and Trace falls below the logger's own Debug threshold,
    // although the first sink would take it. Debug and Info reach one sink, Warning and Error
    // reach two.
    EXPECT_EQ(calls, (Calls{"log:Debug:line", "log:Info:line", "log:Warning:line", "log:Warning:line",
                            "log:Error:line", "log:Error:line"}));
}

TEST(Logger, PrintfFormatsOnlyAdmittedMessagesAndCarriesThePosition) {
    struct PosSink : LogSink {
        PosSink() : LogSink(LogLevel::Trace) {}
        void log(const LogMsg& m) override { seen.push_back(m); }
        std::vector<LogMsg> seen;
    };
    auto* sink = new PosSink;
    Logger logger(qk::ImmutableString("Reader"), LogLevel::Info, sink);
    logger.logPrintf(LogLevel::Debug, "%s", "dropped");
    logger.logPrintf(LogLevel::Error, zr::LogTextPos{3, 7, 40}, "bad %s at %d", "token", 7);
    // Takes no arguments but still goes through formatting, so "%%" becomes "%". Without a
    // position the message carries line -1.
    logger.logPrintf(LogLevel::Info, "100%% done");
    ASSERT_EQ(sink->seen.size(), 2u);
    EXPECT_EQ(sink->seen[0].text.view(), "bad token at 7");
    EXPECT_EQ(sink->seen[0].loggerName.view(), "Reader");
    EXPECT_EQ(sink->seen[0].pos.line, 3);
    EXPECT_EQ(sink->seen[0].pos.column, 7);
    EXPECT_EQ(sink->seen[0].pos.offset, 40);
    EXPECT_EQ(sink->seen[1].text.view(), "100% done");
    EXPECT_EQ(sink->seen[1].pos.line, -1);
}

TEST(Logger, LineLogging) {
    struct Step {
        LogLevel level;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Calls seen up to and including the logger's destruction, which
        // flushes a line still pending.
        Calls pendingAware; // a sink that overrides the fragment calls
        Calls logOnly;      // a sink that overrides log only
    };
    // Text is split at its last newline: "a\nb\nc" gives the complete "a\nb" and the pending "c".
    // A complete part with no line pending goes straight to log(); if one is pending, the part is
    // joined to it and committed.
    const Case cases[] = {
        {"fragment then end of line keeps the first level",
         {{LogLevel::Info, "abc"}, {LogLevel::Error, "def\n"}},
         {"new:Info:abc", "commit:Info:abcdef"},
         {"abcdef"}},
        {"inner newlines stay, the tail starts a new line",
         {{LogLevel::Info, "a\nb\nc"}},
         {"log:Info:a\nb", "new:Info:c", "commit:Info:c"},
         {"a\nb", "c"}},
        {"a lone newline without a pending line is an empty message",
         {{LogLevel::Info, "\n"}},
         {"log:Info:"},
         {""}},
        {"an empty text does nothing", {{LogLevel::Info, ""}}, {}, {}},
        {"continued fragments",
         {{LogLevel::Warning, "x"}, {LogLevel::Info, "y"}, {LogLevel::Info, "z\n"}},
         {"new:Warning:x", "more:Warning:y", "commit:Warning:xyz"},
         {"xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls aware;
        Calls plain;
        {
            Logger logger(qk::ImmutableString("L"), LogLevel::Trace);
            logger.addSink(new RecordingSink(LogLevel::Trace, &aware), true);
            logger.addSink(new LogOnlySink(&plain), true);
            for (const Step& step : c.steps)
                logger.logLinePrintf(step.level, "%s", step.text);
        }
        EXPECT_EQ(aware, c.pendingAware);
        EXPECT_EQ(plain, c.logOnly);
    }
}

TEST(Logger, LinePiecesReachOnlySinksAdmittingTheLevelOfTheLine) {
    struct Case {
        const char* name;
        LogLevel first;
        const char* firstText;
        LogLevel second;
        const char* secondText;
        Calls warningSink;
    };
    // In the third case the newline ends "low" at Info, which the Warning sink does not see;
    // "tail" then begins a line of its own at Error and is committed when the logger goes.
    const Case cases[] = {
        {"a line started below the sink's level stays below it",
         LogLevel::Info, "low", LogLevel::Error, " end\n", {}},
        {"a line started at the sink's level keeps it",
         LogLevel::Error, "high", LogLevel::Info, " end\n", {"new:Error:high", "commit:Error:high end"}},
        {"the tail after the newline takes the level of its call",
         LogLevel::Info, "low", LogLevel::Error, "\ntail", {"new:Error:tail", "commit:Error:tail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        {
            Logger logger(qk::ImmutableString("L"), LogLevel::Trace);
            logger.addSink(new RecordingSink(LogLevel::Warning, &calls), true);
            logger.logLinePrintf(c.first, "%s", c.firstText);
            logger.logLinePrintf(c.second, "%s", c.secondText);
        } // flushes what is still pending
        EXPECT_EQ(calls, c.warningSink);
    }
}

TEST(Logger, ASinkThatThrowsStopsTheMessageButLeavesTheLoggerUsable) {
    struct ThrowingSink : LogSink {
        // The Error threshold matters: the later Info message passes this sink by and so reaches
        // the second one.
        ThrowingSink() : LogSink(LogLevel::Error) {}
        void log(const LogMsg&) override { throw std::runtime_error("sink failed"); }
    };
    Calls calls;
    Logger logger(qk::ImmutableString("L"), LogLevel::Trace);
    logger.addSink(new ThrowingSink, true);
    logger.addSink(new LogOnlySink(&calls), true);
    EXPECT_THROW(logger.log(LogLevel::Error, "lost"), std::runtime_error);
    logger.log(LogLevel::Info, "after"); // the mutex was released
    EXPECT_EQ(calls, (Calls{"after"}));
}

TEST(LogSinkConsole, WritesEachMessageAsALineToStandardError) {
    testing::internal::CaptureStderr();
    {
        // Standard error is a file now, so no colours.
        Logger logger(qk::ImmutableString("C"), LogLevel::Trace, new zr::LogSinkConsole(LogLevel::Debug));
        logger.log(LogLevel::Error, "broken");
        logger.log(LogLevel::Trace, "hidden");
        logger.logLinePrintf(LogLevel::Info, "%s", "par");
        logger.logLinePrintf(LogLevel::Info, "%s", "tial\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "broken\npartial\n");
}

TEST(Logger, DirectMessagesPassWhileALineIsPending) {
    Calls calls;
    Logger logger(new RecordingSink(LogLevel::Trace, &calls));
    EXPECT_TRUE(logger.getName().empty());
    EXPECT_EQ(logger.getLevel(), LogLevel::Trace);
    logger.logLinePrintf(LogLevel::Info, "part");
    logger.log(LogLevel::Error, "direct");
    logger.flushPendingLine();
    logger.flushPendingLine(); // nothing left
    // The direct message overtakes the open line without ending or joining it. The second flush
    // adds no call, since the first left nothing pending.
    EXPECT_EQ(calls, (Calls{"new:Info:part", "log:Error:direct", "commit:Info:part"}));
}

TEST(Logger, SinksDetachOnEitherSideOfDestruction) {
    Calls calls;
    auto logger = std::make_unique<Logger>(qk::ImmutableString("L"), LogLevel::Trace);
    {
        // Its destructor has to unregister it. Otherwise the log() call after the block would go
        // through a pointer to a destroyed sink.
        RecordingSink shortLived(LogLevel::Trace, &calls);
        logger->addSink(&shortLived, false);
        EXPECT_EQ(shortLived.logger, logger.get());
    } // detaches itself
    logger->log(LogLevel::Info, "after");
    EXPECT_TRUE(calls.empty());

    RecordingSink outlives(LogLevel::Trace, &calls);
    logger->addSink(&outlives, false);
    logger->removeSink(&outlives);
    EXPECT_EQ(outlives.logger, nullptr);
    logger->addSink(&outlives, false);
    // The logger clears the back pointer of a sink it does not own, so the sink is not left
    // pointing at a logger that is gone.
    logger.reset(); // not owned: survives, detached
    EXPECT_EQ(outlives.logger, nullptr);
}

TEST(LogSinkDebugOut, WritesPlainTextWithANewline) {
    zr::test::FakeBackend backend;
    // The global environment now points at a local object, so it is reset to null below before the
    // backend goes out of scope.
    zr::ProcessEnv::ms_processEnv.backend = &backend;
    struct Case {
        const char* text;
        const char* written;
    };
    // A colour sequence is removed from the escape up to its 'm'. If the 'm' is missing, as in the
    // "cut" case, everything from the escape on is dropped; an escape not followed by '[' stays as
    // text. A newline is added unless the text already ends with one.
    const Case cases[] = {
        {"a", "a\n"},
        {"ready\n", "ready\n"},
        {"", "\n"},
        {"\x1b[33mwarn\x1b[0m done", "warn done\n"},
        {"keep \x1b[31;1mred", "keep red\n"},
        {"cut \x1b[31 rest", "cut \n"},
        {"lone \x1bx", "lone \x1bx\n"},
        {"end\x1b", "end\x1b\n"},
    };
    Logger logger(qk::ImmutableString("Debug"), LogLevel::Trace, new zr::LogSinkDebugOut(LogLevel::Trace));
    for (const Case& c : cases)
        logger.log(LogLevel::Info, c.text);
    zr::ProcessEnv::ms_processEnv.backend = nullptr;
    ASSERT_EQ(backend.debugLines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(backend.debugLines[i], cases[i].written) << i;
}

TEST(LogMsg, AnsiWrappingByLevel) {
    struct Case {
        LogLevel level;
        const char* expected;
    };
    // Trace is bright black, Debug white, Warning yellow and Error bold red, each closed by the
    // reset code 0. Info and Never get no codes.
    const Case cases[] = {
        {LogLevel::Trace, "\x1b[90mhi\x1b[0m"},
        {LogLevel::Debug, "\x1b[37mhi\x1b[0m"},
        {LogLevel::Info, "hi"},
        {LogLevel::Warning, "\x1b[33mhi\x1b[0m"},
        {LogLevel::Error, "\x1b[31;1mhi\x1b[0m"},
        {LogLevel::Never, "hi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::wrapWithAnsiLevelColor("hi", c.level).view(), c.expected);
    EXPECT_TRUE(zr::wrapWithAnsiLevelColor("", LogLevel::Info).empty());
}

TEST(LoggerConcurrent, ThreadsLoggingToOneLoggerAreSerialised) {
    Calls calls;
    // LogOnlySink appends to a plain vector without a lock, so the logger's own locking is what
    // keeps the four threads apart. A lost append would show as a count below 4 * 200 = 800.
    Logger logger(new LogOnlySink(&calls));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&logger] {
            for (int i = 0; i < 200; ++i)
                logger.logPrintf(LogLevel::Info, "%d", i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(calls.size(), 800u);
}
