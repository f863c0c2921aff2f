#include "zr/runtime/log_sink_memory.h"

#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

namespace zr {

LogSinkMemory::LogSinkMemory(LogLevel level) : LogSink(level) {}

LogSinkMemory::LogSinkMemory(Context& context, LogLevel level) : LogSink(level), MessageHandler(context) {}

LogSinkMemory::~LogSinkMemory() {
    // Detach before the members go: a logger on another thread could still be
    // calling into this sink until its mutex says otherwise.
    if (logger != nullptr) {
        Logger* owner = logger;
        std::lock_guard lock(owner->getMutex());
        owner->removeSinkLocked(this);
    }
    updateSignal.detachAll();
    deleteAllMessages();
}

void LogSinkMemory::log(const LogMsg& message) {
    stage(message, StagedOp::Log);
}

void LogSinkMemory::logPending(const LogMsg& message, bool isNewLine) {
    stage(message, isNewLine ? StagedOp::PendingNewLine : StagedOp::PendingContinue);
}

void LogSinkMemory::commitPending(const LogMsg& message) {
    stage(message, StagedOp::Commit);
}

namespace {

// Budget left free after a trim, so that a steady flood trims in batches.
constexpr size_t kTrimTarget = LogSinkMemory::kMaxBytes / 4 * 3;

} // namespace

void LogSinkMemory::stage(const LogMsg& message, StagedOp op) {
    {
        std::lock_guard lock(stagedMutex);
        staged.push_back({message, op});
        stagedBytes += bytesOf(message);
        if (stagedBytes > kMaxBytes) {
            // The UI thread is not keeping up (or not running): keep the newest.
            size_t drop = 0;
            while (drop < staged.size() && stagedBytes > kTrimTarget)
                stagedBytes -= bytesOf(staged[drop++].message);
            staged.erase(staged.begin(), staged.begin() + std::ptrdiff_t(drop));
        }
    }
    if (drainPosted.exchange(true, std::memory_order_acq_rel)) return;
    postNewMessage(0, nullptr);
    ZRSystem::wakeMsgLoop();
}

void LogSinkMemory::onMessageReceived(Message*) {
    // Cleared first: whatever is staged from here on posts a new drain.
    drainPosted.store(false, std::memory_order_release);
    drainStaged();
}

void LogSinkMemory::drainStaged() {
    {
        std::lock_guard lock(stagedMutex);
        staged.swap(draining);
        stagedBytes = 0;
    }
    if (draining.empty()) return;
    // A line begun in an earlier drain: the one entry whose change the
    // EntriesAdded signal of this drain does not cover.
    const uint64_t carried = pendingEntry;
    bool carriedCommitted = false;
    bool added = false;
    bool pendingTouched = false;
    uint64_t changed = kNoEntry;
    uint64_t createdPending = kNoEntry;
    for (StagedMsg& item : draining) {
        switch (item.op) {
        case StagedOp::Log:
            added |= appendEntry(std::move(item.message)) != kNoEntry;
            break;
        case StagedOp::PendingNewLine:
        case StagedOp::PendingContinue:
            pendingText.append(item.message.text.view());
            if (pendingEntry == kNoEntry) {
                pendingEntry = appendEntry(std::move(item.message));
                createdPending = pendingEntry;
                added |= pendingEntry != kNoEntry;
            }
            pendingTouched = true;
            break;
        case StagedOp::Commit:
            if (pendingEntry != kNoEntry) {
                setEntryText(pendingEntry, item.message.text.view(), item.message.level);
                changed = pendingEntry;
                carriedCommitted |= pendingEntry == carried;
            } else {
                added |= appendEntry(std::move(item.message)) != kNoEntry;
            }
            pendingEntry = kNoEntry;
            pendingText.clear();
            pendingTouched = false;
            break;
        }
    }
    if (pendingTouched && pendingEntry != kNoEntry) {
        setEntryText(pendingEntry, pendingText.view(), entries[pendingEntry].level);
        changed = pendingEntry;
    }
    draining.clear();
    // Views start over after a trim; that covers every change of this drain.
    if (trimOldest()) return;
    if (added) updateSignal.emit(Update::EntriesAdded, -1);
    if (changed != kNoEntry && changed != createdPending)
        updateSignal.emit(Update::EntryChanged, static_cast<int>(changed));
    // Committed and then displaced by a new line of this drain: the view
    // would otherwise keep showing the unfinished text.
    if (carriedCommitted && changed != carried)
        updateSignal.emit(Update::EntryChanged, static_cast<int>(carried));
}

uint64_t LogSinkMemory::appendEntry(LogMsg&& message) {
    if (colorize) message.text = wrapWithAnsiLevelColor(message.text.view(), message.level);
    entries.push_back(std::move(message));
    entryBytes += bytesOf(entries.back());
    return entries.size() - 1;
}

void LogSinkMemory::setEntryText(uint64_t index, std::string_view text, LogLevel level) {
    LogMsg& entry = entries[index];
    entryBytes -= entry.text.size();
    entry.text = colorize ? wrapWithAnsiLevelColor(text, level) : qk::ImmutableString(text);
    entryBytes += entry.text.size();
}

bool LogSinkMemory::trimOldest() {
    if (entryBytes <= kMaxBytes) return false;
    updateSignal.emit(Update::BeforeClear, -1);
    uint64_t dropped = 0;
    while (!entries.empty() && entryBytes > kTrimTarget) {
        entryBytes -= bytesOf(entries.front());
        entries.pop_front();
        ++dropped;
    }
    // The unfinished line keeps its text; its entry is made again by its next
    // fragment when it was among the dropped.
    if (pendingEntry != kNoEntry) pendingEntry = pendingEntry < dropped ? kNoEntry : pendingEntry - dropped;
    updateSignal.emit(Update::AfterClear, -1);
    return true;
}

void LogSinkMemory::releaseEntries() {
    EntryStore().swap(entries);
    entryBytes = 0;
}

void LogSinkMemory::clear() {
    updateSignal.emit(Update::BeforeClear, -1);
    deleteAllMessages();
    {
        std::lock_guard lock(stagedMutex);
        std::vector<StagedMsg>().swap(staged);
        stagedBytes = 0;
        drainPosted.store(false, std::memory_order_release);
    }
    // Cleared entries give their memory back.
    releaseEntries();
    std::vector<StagedMsg>().swap(draining);
    pendingText.clear();
    pendingEntry = kNoEntry;
    updateSignal.emit(Update::AfterClear, -1);
}

} // namespace zr
