/*
 * Drives the in-memory log sink through a real logger and checks both what it stores and what it
 * announces. A logged message is first staged in the sink, which posts a drain message to the
 * context's queue; frame() processes that queue, and the drain turns staged messages into entries
 * and emits the update signal. The fixture records that signal, so tests can compare notifications
 * with entries. Later tests push 64 KiB lines past the byte budget to force trimming, and the last
 * one drains while several threads log.
 */
#include "support/runtime_fixture.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/message_handler_private.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using zr::LogLevel;
using zr::LogSinkMemory;
using Update = zr::LogSinkMemory::Update;

namespace {

// Listens to the sink's update signal as the log view would.
struct UpdateRecorder {
    void onUpdate(Update update, int index) { seen.push_back({update, index}); }
    // Index -1 goes with updates about the whole list; EntryChanged carries the index of the entry
    // whose text changed.
    std::vector<std::pair<Update, int>> seen;
    qk::Slot<Update, int> slot;
};

class LogSinkMemoryTest : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        sink = new LogSinkMemory(LogLevel::Trace);
        logger = std::make_unique<zr::Logger>(qk::ImmutableString("Debug"), LogLevel::Trace, sink);
        updates.slot.setCallback(&updates, &UpdateRecorder::onUpdate);
        updates.slot.connect(sink->updateSignal);
    }
    void TearDown() override {
        // Destroying the logger also deletes the sink and its outstanding drain message, so this
        // has to happen while the context and its queue still exist.
        logger.reset();
        RuntimeFixture::TearDown();
    }
    void frame() { context->messages.processMessages(); }
    std::string entryText(uint64_t i) const { return sink->getEntry(i).text.toString(); }

    LogSinkMemory* sink = nullptr; // owned by the logger
    std::unique_ptr<zr::Logger> logger;
    UpdateRecorder updates;
};

} // namespace

TEST_F(LogSinkMemoryTest, EntriesAppearOnlyWhenTheUiThreadProcessesMessages) {
    backend.wakeCount = 0;
    // Poses as an event loop asleep in its wait, so staging has to wake it. One wake is enough for
    // two messages, because the drain posted for the first also covers the second.
    zr::ProcessEnv::ms_processEnv.eventLoopWaiting = true;
    logger->log(LogLevel::Info, "one");
    logger->log(LogLevel::Error, "two");
    EXPECT_EQ(sink->getEntryCount(), 0u);
    EXPECT_EQ(backend.wakeCount.load(), 1); // the first staged message wakes the loop
    frame();
    ASSERT_EQ(sink->getEntryCount(), 2u);
    EXPECT_EQ(entryText(0), "one");
    EXPECT_EQ(sink->getEntry(1).level, LogLevel::Error);
    EXPECT_EQ(updates.seen, (std::vector<std::pair<Update, int>>{{Update::EntriesAdded, -1}}));
}

TEST_F(LogSinkMemoryTest, LineBuiltWithinOneDrainIsOneNewEntry) {
    logger->logLinePrintf(LogLevel::Info, "ab");
    logger->logLinePrintf(LogLevel::Info, "cd");
    logger->logLinePrintf(LogLevel::Info, "ef\n");
    // The fragments join as "ab" + "cd" + "ef" and the newline is dropped. Since the entry was
    // created in this same drain, EntriesAdded covers it and no EntryChanged follows.
    frame();
    ASSERT_EQ(sink->getEntryCount(), 1u);
    EXPECT_EQ(entryText(0), "abcdef");
    EXPECT_EQ(updates.seen, (std::vector<std::pair<Update, int>>{{Update::EntriesAdded, -1}}));
}

TEST_F(LogSinkMemoryTest, LineFinishedInALaterDrainChangesItsEntry) {
    logger->log(LogLevel::Info, "before");
    logger->logLinePrintf(LogLevel::Warning, "part");
    // Draining an unfinished line already makes an entry for it, so a viewer sees "part" before
    // the newline arrives. Later fragments rewrite entry 1 in place.
    frame();
    ASSERT_EQ(sink->getEntryCount(), 2u);
    EXPECT_EQ(entryText(1), "part");
    updates.seen.clear();
    logger->logLinePrintf(LogLevel::Warning, "ial");
    frame();
    EXPECT_EQ(entryText(1), "partial");
    // This fragment is logged at Info, yet the entry stays at Warning: a line keeps the level of
    // its first fragment.
    logger->logLinePrintf(LogLevel::Info, " line\n");
    frame();
    EXPECT_EQ(entryText(1), "partial line");
    EXPECT_EQ(sink->getEntry(1).level, LogLevel::Warning);
    EXPECT_EQ(updates.seen,
              (std::vector<std::pair<Update, int>>{{Update::EntryChanged, 1}, {Update::EntryChanged, 1}}));
    EXPECT_EQ(sink->getEntryCount(), 2u);
}

TEST_F(LogSinkMemoryTest, ColorizeWrapsStoredTexts) {
    sink->colorize = true;
    logger->log(LogLevel::Error, "bad");
    logger->log(LogLevel::Info, "plain");
    frame();
    EXPECT_EQ(entryText(0), "\x1b[31;1mbad\x1b[0m");
    EXPECT_EQ(entryText(1), "plain");
}

TEST_F(LogSinkMemoryTest, ClearDropsEntriesStagedMessagesAndThePendingLine) {
    logger->log(LogLevel::Info, "kept?");
    frame();
    logger->logLinePrintf(LogLevel::Info, "half");
    logger->log(LogLevel::Info, "staged");
    // Emptied after the staging above, so the comparison below sees just the two updates that
    // clear() emits by itself, without a frame.
    updates.seen.clear();
    sink->clear();
    EXPECT_EQ(updates.seen,
              (std::vector<std::pair<Update, int>>{{Update::BeforeClear, -1}, {Update::AfterClear, -1}}));
    EXPECT_EQ(sink->getEntryCount(), 0u);
    frame(); // nothing left to drain
    EXPECT_EQ(sink->getEntryCount(), 0u);
    logger->log(LogLevel::Info, "fresh"); // a new drain message is posted
    frame();
    ASSERT_EQ(sink->getEntryCount(), 1u);
    EXPECT_EQ(entryText(0), "fresh");
}

TEST_F(LogSinkMemoryTest, StoredEntriesNeverMove) {
    logger->log(LogLevel::Info, "first");
    frame();
    // Holds a raw pointer across 1000 further entries. Storage that relocated its elements while
    // growing, as a std::vector does, would change this address and leave such pointers dangling.
    const zr::LogMsg* first = &sink->getEntry(0);
    for (int i = 0; i < 1000; ++i)
        logger->logPrintf(LogLevel::Info, "%d", i);
    frame();
    EXPECT_EQ(&sink->getEntry(0), first);
    EXPECT_EQ(sink->getEntryCount(), 1001u);
}

TEST_F(LogSinkMemoryTest, MessagesStagedFromAnotherThreadWaitForOneDrainInOrder) {
    std::thread producer([this] {
        for (int i = 0; i < 500; ++i)
            logger->logPrintf(LogLevel::Info, "%d", i);
    });
    producer.join();
    // At most one drain message is outstanding however much was staged.
    zr::Message* drain = sink->getMessageById(0);
    ASSERT_NE(drain, nullptr);
    // Removing the one message and finding no second under the same id shows that 500 log calls
    // posted a single drain.
    sink->deleteMessage(drain);
    EXPECT_EQ(sink->getMessageById(0), nullptr);
    sink->drainStaged();
    ASSERT_EQ(sink->getEntryCount(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(entryText(i), std::to_string(i));
    EXPECT_EQ(updates.seen.size(), 1u);
}

TEST_F(LogSinkMemoryTest, ASinkDestroyedWithADrainOutstandingIsNeverDrained) {
    logger->log(LogLevel::Info, "staged");
    ASSERT_NE(sink->getMessageById(0), nullptr);
    logger.reset(); // deletes the owned sink and with it its drain message
    // The pointer dangles once the logger is gone. The queue has to be empty by now, because a
    // drain message left behind would be delivered to a destroyed sink in frame().
    sink = nullptr;
    EXPECT_EQ(context->messages.getNextMessageFireTime(), zr::MessageHandlerPrivate::kNothingPending);
    frame();
}

TEST_F(LogSinkMemoryTest, LinesAndMessagesInterleavedInOneDrainKeepTheirOrder) {
    logger->logLinePrintf(LogLevel::Info, "a");
    logger->log(LogLevel::Error, "direct");
    // Here "b" completes the line begun with "a" and "c" opens the next. A line takes its place
    // from where it began, so "ab" stands before "direct".
    logger->logLinePrintf(LogLevel::Info, "b\nc");
    frame();
    ASSERT_EQ(sink->getEntryCount(), 3u);
    EXPECT_EQ(entryText(0), "ab"); // the line's entry was made by its first fragment
    EXPECT_EQ(entryText(1), "direct");
    EXPECT_EQ(entryText(2), "c"); // the next line, still pending
    EXPECT_EQ(updates.seen, (std::vector<std::pair<Update, int>>{{Update::EntriesAdded, -1}}));
    updates.seen.clear();
    logger->logLinePrintf(LogLevel::Info, "d\n");
    frame();
    EXPECT_EQ(entryText(2), "cd");
    EXPECT_EQ(updates.seen, (std::vector<std::pair<Update, int>>{{Update::EntryChanged, 2}}));
}

TEST_F(LogSinkMemoryTest, LineFinishedInALaterDrainIsReportedEvenWhenANewLineStartsThere) {
    logger->logLinePrintf(LogLevel::Info, "x");
    frame();
    updates.seen.clear();
    logger->logLinePrintf(LogLevel::Info, "y\nz"); // finishes entry 0, starts entry 1
    frame();
    ASSERT_EQ(sink->getEntryCount(), 2u);
    EXPECT_EQ(entryText(0), "xy");
    EXPECT_EQ(entryText(1), "z");
    // The addition is announced first even though entry 0 was finished before entry 1 began, so
    // listeners must not expect updates in the order of the log calls.
    EXPECT_EQ(updates.seen,
              (std::vector<std::pair<Update, int>>{{Update::EntriesAdded, -1}, {Update::EntryChanged, 0}}));
}

// Lines of 64 KiB: a few hundred fill the sink's budget.
std::string bigLine(int i) {
    // The leading number identifies the line after trimming, and padding brings the text to 65536
    // characters: bigLine(7) is "7:" and 65534 times 'x'.
    std::string text = std::to_string(i) + ":";
    text.resize(64 * 1024, 'x');
    return text;
}
int lineNumber(const std::string& text) { return std::stoi(text.substr(0, text.find(':'))); }
// The number of lines whose text alone would fill the budget, plus 40 to be sure of passing it.
int linesOverBudget() { return int(LogSinkMemory::kMaxBytes / (64 * 1024)) + 40; }

TEST_F(LogSinkMemoryTest, AFloodKeepsTheNewestLinesUnderTheByteBudget) {
    const int total = 3 * linesOverBudget();
    for (int i = 0; i < total; ++i) {
        logger->log(LogLevel::Info, qk::ImmutableString(bigLine(i)));
        frame(); // drained as it comes, as a running program does
        ASSERT_LE(sink->getEntryBytes(), LogSinkMemory::kMaxBytes) << "line " << i;
    }
    ASSERT_GT(sink->getEntryCount(), 0u);
    EXPECT_EQ(lineNumber(entryText(sink->getEntryCount() - 1)), total - 1) << "the newest line is kept";
    EXPECT_GT(lineNumber(entryText(0)), 0) << "the oldest lines went";
    // Entries stay in order and without gaps.
    for (uint64_t i = 1; i < sink->getEntryCount(); ++i)
        ASSERT_EQ(lineNumber(entryText(i)), lineNumber(entryText(i - 1)) + 1);
    // Views are told to start over at each trim.
    const auto resets = std::count(updates.seen.begin(), updates.seen.end(), std::pair{Update::AfterClear, -1});
    EXPECT_GE(resets, 2);
    EXPECT_EQ(std::count(updates.seen.begin(), updates.seen.end(), std::pair{Update::BeforeClear, -1}), resets);
}

TEST_F(LogSinkMemoryTest, LinesStagedFasterThanTheyAreDrainedKeepTheNewest) {
    const int total = 2 * linesOverBudget();
    for (int i = 0; i < total; ++i)
        logger->log(LogLevel::Info, qk::ImmutableString(bigLine(i)));
    frame(); // one drain after the whole flood
    ASSERT_GT(sink->getEntryCount(), 0u);
    EXPECT_LE(sink->getEntryBytes(), LogSinkMemory::kMaxBytes);
    EXPECT_EQ(lineNumber(entryText(sink->getEntryCount() - 1)), total - 1);
    // At most total / 2 - 40 lines fit the budget, so with the newest line kept, the oldest
    // survivor must lie in the second half of the flood.
    EXPECT_GT(lineNumber(entryText(0)), total / 2);
}

TEST_F(LogSinkMemoryTest, AnUnfinishedLineWhoseEntryWasTrimmedComesBackWhole) {
    logger->logLinePrintf(LogLevel::Info, "start ");
    frame();
    for (int i = 0; i < linesOverBudget(); ++i) {
        logger->log(LogLevel::Info, qk::ImmutableString(bigLine(i)));
        // Draining after each line lets the sink trim while "start " is still unfinished, so the
        // pending line loses its entry but not its text.
        frame();
    }
    ASSERT_NE(entryText(0).substr(0, 5), "start") << "the pending line's entry is among the trimmed";
    logger->logLinePrintf(LogLevel::Info, "end\n");
    frame();
    const std::string last = entryText(sink->getEntryCount() - 1);
    // Compares inside EXPECT_TRUE so that a failure prints 40 characters instead of a possible 64
    // KiB line.
    EXPECT_TRUE(last == "start end") << last.substr(0, 40);
}

TEST_F(LogSinkMemoryTest, ClearGivesTheBytesBack) {
    for (int i = 0; i < 20; ++i)
        logger->log(LogLevel::Info, qk::ImmutableString(bigLine(i)));
    frame();
    EXPECT_GT(sink->getEntryBytes(), 20u * 64 * 1024);
    sink->clear();
    EXPECT_EQ(sink->getEntryCount(), 0u);
    EXPECT_EQ(sink->getEntryBytes(), 0u);
    logger->log(LogLevel::Info, "after");
    frame();
    ASSERT_EQ(sink->getEntryCount(), 1u);
    EXPECT_EQ(entryText(0), "after");
}

// The context's own logger, which the program logs through, feeds the
// context's memory sink from the context's start.
class ContextMemoryLog : public zr::test::RuntimeFixture {};

TEST_F(ContextMemoryLog, TheProgramsLogReachesTheMemorySink) {
    zr::ZRSystem::getLogger().log(LogLevel::Warning, "No server is running");
    context->messages.processMessages();
    LogSinkMemory* sink = zr::ZRSystem::getMemoryLogSink();
    ASSERT_NE(sink, nullptr);
    ASSERT_EQ(sink->getEntryCount(), 1u);
    EXPECT_EQ(sink->getEntry(0).text.toString(), "No server is running");
    EXPECT_EQ(sink->getEntry(0).level, LogLevel::Warning);
}

// Producers log while the UI thread drains; the sink must not lose or reorder
// messages of one producer.
class LogSinkMemoryConcurrent : public LogSinkMemoryTest {};

TEST_F(LogSinkMemoryConcurrent, ProducersAndTheDrainingUiThreadMeet) {
    constexpr int kThreads = 3;
    constexpr int kLines = 300;
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([this, t, &finished] {
            for (int i = 0; i < kLines; ++i)
                logger->logPrintf(LogLevel::Info, "%d:%d", t, i);
            finished.fetch_add(1);
        });
    }
    // Drains while the producers are still logging, so staging and draining overlap. A producer
    // raises the counter after its last message, but that message can be staged just after the
    // loop's final drain, hence the extra frame() after the joins.
    while (finished.load() < kThreads)
        frame();
    for (std::thread& producer : producers)
        producer.join();
    frame();
    ASSERT_EQ(sink->getEntryCount(), static_cast<uint64_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (uint64_t i = 0; i < sink->getEntryCount(); ++i) {
        const std::string text = entryText(i);
        // Texts look like "2:17": the thread number is one digit, so character 0 gives 2 and the
        // rest from character 2 gives "17". next[t] holds the number due from that producer; how
        // the producers interleave is left open.
        const int t = text[0] - '0';
        EXPECT_EQ(text.substr(2), std::to_string(next[t]));
        ++next[t];
    }
}
