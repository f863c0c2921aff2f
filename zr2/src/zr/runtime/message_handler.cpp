/*
 * Creates messages, files them in the queue of the context the handler was bound to, and finds or
 * deletes those still pending. A posted message hangs in two lists, the handler's and the queue's,
 * and both change under the queue's one mutex, so a lookup here and a delivery there never see
 * half a change. Without a queue, posting frees the data and the other calls do nothing.
 */
#include "zr/runtime/message_handler.h"

#include "zr/object/message_data.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/runtime/zr_system.h"

namespace zr {

Message::Message(ZRID id, MessageData* data, double fireTime, MessageHandler* handler)
    : id(id), data(data), fireTime(fireTime), handler(handler) {}

// The payload goes with the message, so a receiver that wants to keep it has to set data to null
// first; deleting null does nothing.
Message::~Message() {
    delete data;
}

MessageHandler::MessageHandler() : queue(MessageHandlerPrivate::current()) {}

MessageHandler::MessageHandler(Context& context) : queue(MessageHandlerPrivate::instance(&context)) {}

MessageHandler::~MessageHandler() {
    deleteAllMessages();
}

bool MessageHandler::postNewMessage(ZRID id, MessageData* data) {
    if (queue == nullptr) return dropUnqueued(data);
    // Fire time 0 lets takeDue use the same clock test for both lists: an immediate message passes
    // it at once.
    queue->insertImmediate(new Message(id, data, 0.0, this));
    return true;
}

bool MessageHandler::postNewMessageDelayed(ZRID id, MessageData* data, double delay) {
    return postNewMessageOnTime(id, data, ZRSystem::getTime() + delay);
}

bool MessageHandler::postNewMessageOnTime(ZRID id, MessageData* data, double fireTime) {
    if (queue == nullptr) return dropUnqueued(data);
    queue->insertTimed(new Message(id, data, fireTime, this));
    return true;
}

bool MessageHandler::dropUnqueued(MessageData* data) {
    // Bound while no context existed: nothing could ever deliver the message.
    delete data;
    return false;
}

Message* MessageHandler::getMessageById(ZRID id) {
    if (queue == nullptr) return nullptr;
    std::lock_guard lock(queue->getMutex());
    for (qk::Link* link = messages.getHead(); link != nullptr; link = link->getNext()) {
        Message* message = static_cast<MessageLink*>(link)->message;
        if (message->id == id) return message;
    }
    return nullptr;
}

const Message* MessageHandler::getMessageById(ZRID id) const {
    return const_cast<MessageHandler*>(this)->getMessageById(id);
}

void MessageHandler::deleteMessage(Message* message) {
    if (message == nullptr || queue == nullptr) return;
    std::lock_guard lock(queue->getMutex());
    deleteMessageUnsafe(message);
}

// Takes no lock itself, because a std::mutex must not be locked twice by one thread; the deleting
// methods around it lock once and then call this, in a loop if need be.
void MessageHandler::deleteMessageUnsafe(Message* message) {
    if (message == nullptr) return;
    queue->unlinkLocked(message);
    delete message;
}

void MessageHandler::deleteMessagesById(ZRID id) {
    if (queue == nullptr) return;
    std::lock_guard lock(queue->getMutex());
    for (qk::Link* link = messages.getHead(); link != nullptr;) {
        Message* message = static_cast<MessageLink*>(link)->message;
        // Steps on before the delete, as the link is a member of the message and is freed with it.
        link = link->getNext();
        if (message->id == id) deleteMessageUnsafe(message);
    }
}

void MessageHandler::deleteAllMessages() {
    if (queue == nullptr || messages.isEmpty()) return;
    std::lock_guard lock(queue->getMutex());
    // Each delete unlinks the head from this list, so the loop ends when the list is empty.
    while (qk::Link* link = messages.getHead())
        deleteMessageUnsafe(static_cast<MessageLink*>(link)->message);
}

} // namespace zr
