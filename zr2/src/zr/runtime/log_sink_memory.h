#pragma once

#include "qk/container/signal.h"
#include "qk/string/mutable_string.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/message_handler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace zr {

class Context;

// Keeps messages as entries for the log view. Any thread may log into it:
// messages are staged under a mutex and moved to the entries on the UI thread
// by a delayed message of the bound context. Only the UI thread reads the
// entries, changes them and emits updateSignal. Stored entries never move.
//
// Memory is bounded: when the entries' text outgrows kMaxBytes, the oldest
// entries go (inside a BeforeClear/AfterClear pair, so views start over) until
// a quarter of the budget is free again; messages staged faster than the UI
// thread drains them are dropped oldest first at the same budget.
class LogSinkMemory : public LogSink, public MessageHandler {
public:
    enum class Update : int { EntriesAdded = 0, EntryChanged = 1, BeforeClear = 2, AfterClear = 3 };
    enum class StagedOp : uint8_t { Log = 0, PendingNewLine = 1, PendingContinue = 2, Commit = 3 };

    struct StagedMsg {
        LogMsg message;
        StagedOp op;
    };

    // A deque keeps references to its other elements across push_back and
    // pop_front, so dropping the oldest entries moves none of the rest.
    using EntryStore = std::deque<LogMsg>;
    // Text bytes plus a fixed cost per entry, for the entries and again for
    // what is staged.
    static constexpr size_t kMaxBytes = size_t{32} << 20;
    static constexpr uint64_t kNoEntry = ~uint64_t{0};

    static size_t bytesOf(const LogMsg& message) { return message.text.size() + sizeof(LogMsg); }

    explicit LogSinkMemory(LogLevel level);
    LogSinkMemory(Context& context, LogLevel level);
    ~LogSinkMemory() override;

    void log(const LogMsg& message) override;
    void logPending(const LogMsg& message, bool isNewLine) override;
    void commitPending(const LogMsg& message) override;

    void stage(const LogMsg& message, StagedOp op);
    void onMessageReceived(Message* message) override;

    // UI thread.
    void drainStaged();
    uint64_t appendEntry(LogMsg&& message);
    void setEntryText(uint64_t index, std::string_view text, LogLevel level);
    void clear();

    uint64_t getEntryCount() const { return entries.size(); }
    const LogMsg& getEntry(uint64_t index) const { return entries[index]; }
    size_t getEntryBytes() const { return entryBytes; }

    qk::Signal<Update, int> updateSignal;
    bool colorize = false;

private:
    bool trimOldest();
    void releaseEntries();

    std::mutex stagedMutex;
    std::vector<StagedMsg> staged;
    size_t stagedBytes = 0; // guarded by stagedMutex
    std::atomic<bool> drainPosted{false};
    EntryStore entries;
    size_t entryBytes = 0;
    std::vector<StagedMsg> draining;
    qk::MutableString pendingText;
    uint64_t pendingEntry = kNoEntry;
};

} // namespace zr
