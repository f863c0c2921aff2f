#pragma once

#include "qk/container/link_list.h"

#include <mutex>

namespace zr {

class Context;
struct Message;

// One context's queue of delayed messages. Any thread posts; the context's UI
// thread delivers with processMessages once per frame.
class MessageHandlerPrivate {
public:
    MessageHandlerPrivate() = default;
    ~MessageHandlerPrivate();
    MessageHandlerPrivate(const MessageHandlerPrivate&) = delete;
    MessageHandlerPrivate& operator=(const MessageHandlerPrivate&) = delete;

    // The queue of the calling thread's current context, null without one.
    static MessageHandlerPrivate* current();
    static MessageHandlerPrivate* instance(Context* context);

    // Delivers, with the clock read once: every timed message due by then
    // (by fire time, then posting order), then every immediate message,
    // including those posted while delivering.
    void processMessages();
    // 0 with an immediate message pending, else the earliest fire time, else
    // kNothingPending.
    double getNextMessageFireTime();

    static constexpr double kNothingPending = 2147483647.0;

    void insertTimed(Message* message);
    void insertImmediate(Message* message);
    // The caller holds the mutex.
    void unlinkLocked(Message* message);
    std::mutex& getMutex() { return mutex; }

private:
    // Takes the head of list out of every list if it is due; null otherwise.
    Message* takeDue(qk::LinkList& list, double now);
    static void deliver(Message* message);

    std::mutex mutex;
    qk::LinkList timedMessages;
    qk::LinkList immediateMessages;
};

} // namespace zr
