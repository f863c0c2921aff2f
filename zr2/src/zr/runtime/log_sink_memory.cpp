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

void LogSinkMemory::stage(const LogMsg& message, StagedOp op) {
    {
        std::lock_guard lock(stagedMutex);
        staged.push_back({message, op});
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
    if (added) updateSignal.emit(Update::EntriesAdded, -1);
    if (changed != kNoEntry && changed != createdPending)
        updateSignal.emit(Update::EntryChanged, static_cast<int>(changed));
    // Committed and then displaced by a new line of this drain: the view
    // would otherwise keep showing the unfinished text.
    if (carriedCommitted && changed != carried)
        updateSignal.emit(Update::EntryChanged, static_cast<int>(carried));
}

uint64_t LogSinkMemory::appendEntry(LogMsg&& message) {
    if (entries.size() >= kMaxEntries) return kNoEntry;
    if (colorize) message.text = wrapWithAnsiLevelColor(message.text.view(), message.level);
    entries.push_back(message);
    return entries.size() - 1;
}

void LogSinkMemory::setEntryText(uint64_t index, std::string_view text, LogLevel level) {
    entries[index].text = colorize ? wrapWithAnsiLevelColor(text, level) : qk::ImmutableString(text);
}

void LogSinkMemory::clear() {
    updateSignal.emit(Update::BeforeClear, -1);
    deleteAllMessages();
    {
        std::lock_guard lock(stagedMutex);
        staged.clear();
        drainPosted.store(false, std::memory_order_release);
    }
    entries.resize(0);
    pendingText.clear();
    pendingEntry = kNoEntry;
    updateSignal.emit(Update::AfterClear, -1);
}

} // namespace zr
