/*
 * Runs a caller's function on one pthread at a time and hands back its int32_t result through
 * exitCode. init stores the function, data and name before it creates the thread, so threadMain
 * can read them at once. shutdown joins that thread and does nothing when there is none; init and
 * the destructor both go through it.
 */
#include "qk/util/thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qk {

bool Thread::init(EntryFunction entry, void* data, uint32_t, const char* newName) {
    if (running.load(std::memory_order_acquire)) return false;
    // A finished run that was not joined yet is joined before the next starts.
    shutdown();
    entryFunction = entry;
    userData = data;
    setThreadName(newName);
    // Set before the thread exists: a short run could otherwise store false first and then be
    // marked as running for good.
    running.store(true, std::memory_order_release);
    if (pthread_create(&systemThread, nullptr, &Thread::threadMain, this) != 0) {
        std::fputs("thread constructor failed\n", stderr);
        std::abort();
    }
    hasSystemThread = true;
    return true;
}

void Thread::setThreadName(const char* newName) {
    if (newName == nullptr) return;
    const size_t length = strnlen(newName, sizeof(name) - 1);
    std::memcpy(name, newName, length);
    name[length] = '\0';
}

int Thread::systemNameLength(const char* text) {
    int length = static_cast<int>(strnlen(text, kSystemNameBytes + 1));
    if (length <= kSystemNameBytes) return length;
    // With 14 ASCII bytes and then a two-byte character, the cut at 15 lands on a continuation
    // byte and moves back to 14.
    length = kSystemNameBytes;
    // Do not leave half a character behind: back off over continuation bytes
    // to the start of the character that does not fit.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

void Thread::applyName() {
    if (name[0] == '\0') return;
    char systemName[kSystemNameBytes + 1];
    const int length = systemNameLength(name);
    std::memcpy(systemName, name, static_cast<size_t>(length));
    systemName[length] = '\0';
    pthread_setname_np(pthread_self(), systemName);
}

int32_t Thread::entry() {
    return entryFunction(this, userData);
}

void* Thread::threadMain(void* self) {
    auto* thread = static_cast<Thread*>(self);
    thread->applyName();
    thread->exitCode = thread->entry();
    // Comes after exitCode is written, so the release store publishes the value to a reader that
    // sees false.
    thread->running.store(false, std::memory_order_release);
    return nullptr;
}

void Thread::shutdown() {
    if (!hasSystemThread) return;
    pthread_join(systemThread, nullptr);
    hasSystemThread = false;
}

int64_t threadCpuNs() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace qk
