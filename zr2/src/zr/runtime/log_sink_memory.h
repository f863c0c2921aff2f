#pragma once

#include "qk/container/signal.h"
#include "qk/container/stable_dynamic_array.h"
#include "qk/string/mutable_string.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/message_handler.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zr {

class Context;

// Keeps messages as entries for the log view. Any thread may log into it:
// messages are staged under a mutex and moved to the entries on the UI thread
// by a delayed message of the bound context. Only the UI thread reads the
// entries, changes them and emits updateSignal. Stored entries never move.
class LogSinkMemory : public LogSink, public MessageHandler {
public:
    enum class Update : int { EntriesAdded = 0, EntryChanged = 1, BeforeClear = 2, AfterClear = 3 };
    enum class StagedOp : uint8_t { Log = 0, PendingNewLine = 1, PendingContinue = 2, Commit = 3 };

    struct StagedMsg {
        LogMsg message;
        StagedOp op;
    };

    using EntryStore = qk::StableDynamicArray<LogMsg, qk::BlockConfig{256, 16}>;
    // One fewer than the block configuration could hold.
    static constexpr uint64_t kMaxEntries = EntryStore::kCapacity - 1;
    static constexpr uint64_t kNoEntry = ~uint64_t{0};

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

    qk::Signal<Update, int> updateSignal;
    bool colorize = false;

private:
    std::mutex stagedMutex;
    std::vector<StagedMsg> staged;
    std::atomic<bool> drainPosted{false};
    EntryStore entries;
    std::vector<StagedMsg> draining;
    qk::MutableString pendingText;
    uint64_t pendingEntry = kNoEntry;
};

} // namespace zr
