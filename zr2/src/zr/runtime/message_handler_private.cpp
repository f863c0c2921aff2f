/*
 * Keeps one context's pending messages in two lists, timed ones sorted by fire time and immediate
 * ones in posting order, and delivers those that are due. Posting threads insert under the mutex;
 * processMessages takes one message at a time under it and calls the handler after letting it go.
 * Once taken, a message is in no list and belongs to deliver, which frees it.
 */
#include "zr/runtime/message_handler_private.h"

#include "zr/runtime/context.h"
#include "zr/runtime/message_handler.h"
#include "zr/runtime/zr_system.h"

namespace zr {

MessageHandlerPrivate::~MessageHandlerPrivate() {
    // Handlers that outlive their context must not touch the freed queue.
    std::lock_guard lock(mutex);
    // Unlinking also empties the lists of handlers that live on, so their later deleteAllMessages
    // returns on the empty list before it would lock this queue's mutex.
    for (qk::LinkList* list : {&timedMessages, &immediateMessages}) {
        while (qk::Link* link = list->getHead()) {
            Message* message = static_cast<MessageLink*>(link)->message;
            unlinkLocked(message);
            delete message;
        }
    }
}

MessageHandlerPrivate* MessageHandlerPrivate::current() {
    return instance(ZRSystem::getCurrentContext());
}

MessageHandlerPrivate* MessageHandlerPrivate::instance(Context* context) {
    return context != nullptr ? &context->messages : nullptr;
}

void MessageHandlerPrivate::insertTimed(Message* message) {
    std::lock_guard lock(mutex);
    qk::Link* after = timedMessages.getHead();
    // Equal times are passed over, which keeps posting order: with 1.0, 2.0, 2.0 and 3.0 queued, a
    // new 2.0 goes in just before the 3.0.
    while (after != nullptr && static_cast<MessageLink*>(after)->message->fireTime <= message->fireTime) {
        after = after->getNext();
    }
    if (after != nullptr) {
        timedMessages.addBefore(&message->queueLink, after);
    } else {
        timedMessages.addLast(&message->queueLink);
    }
    message->handler->messages.addLast(&message->handlerLink);
}

void MessageHandlerPrivate::insertImmediate(Message* message) {
    std::lock_guard lock(mutex);
    immediateMessages.addLast(&message->queueLink);
    message->handler->messages.addLast(&message->handlerLink);
}

void MessageHandlerPrivate::unlinkLocked(Message* message) {
    if (qk::LinkList* list = message->queueLink.getList()) list->remove(&message->queueLink);
    if (qk::LinkList* list = message->handlerLink.getList()) list->remove(&message->handlerLink);
}

Message* MessageHandlerPrivate::takeDue(qk::LinkList& list, double now) {
    std::lock_guard lock(mutex);
    qk::Link* head = list.getHead();
    if (head == nullptr) return nullptr;
    Message* message = static_cast<MessageLink*>(head)->message;
    // The head has the earliest time in its list, so if it is not due, nothing behind it is.
    if (now < message->fireTime) return nullptr;
    unlinkLocked(message);
    return message;
}

void MessageHandlerPrivate::deliver(Message* message) {
    // Out of every list while the handler runs, so the handler may post,
    // look up and delete freely; freed afterwards.
    message->handler->onMessageReceived(message);
    delete message;
}

void MessageHandlerPrivate::processMessages() {
    // With the clock fixed here, a timed message that a handler posts for a later moment waits for
    // the next call instead of prolonging this loop.
    const double now = ZRSystem::getTime();
    while (Message* message = takeDue(timedMessages, now))
        deliver(message);
    while (Message* message = takeDue(immediateMessages, now))
        deliver(message);
}

double MessageHandlerPrivate::getNextMessageFireTime() {
    std::lock_guard lock(mutex);
    if (!immediateMessages.isEmpty()) return 0.0;
    if (qk::Link* head = timedMessages.getHead()) return static_cast<MessageLink*>(head)->message->fireTime;
    return kNothingPending;
}

} // namespace zr
