#pragma once

#include "qk/container/link_list.h"
#include "zr/file/zr_id.h"

#include <cstdint>

namespace zr {

class Context;
class MessageData;
class MessageHandler;
class MessageHandlerPrivate;

struct Message;

// Lets a message sit in two lists at once: its handler's and its queue's.
struct MessageLink : qk::Link {
    explicit MessageLink(Message* message) : message(message) {}
    Message* const message;
};

// A posted message. Owned by its context's queue; a handler sees it only
// while it is delivered or through getMessageById.
struct Message {
    Message(ZRID id, MessageData* data, double fireTime, MessageHandler* handler);
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    MessageLink handlerLink{this};
    MessageLink queueLink{this};
    ZRID id;
    MessageData* data;
    double fireTime; // ZRSystem::getTime() seconds; 0 for the next frame
    MessageHandler* handler;
};

// Mixin for objects that send messages to themselves. Messages are delivered
// on the UI thread of the Context the handler was created under. post, find
// and delete are safe from any thread, but destroying the handler off the UI
// thread races with delivery and must only happen when none can be running.
class MessageHandler {
public:
    // Binds to the calling thread's current context; one must exist.
    MessageHandler();
    explicit MessageHandler(Context& context);
    // Deletes every pending message, so a dead handler never receives one.
    virtual ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Posting hands data over to the message in every case. A handler bound
    // without a context posts nothing: it frees the data and returns false.
    bool postNewMessage(ZRID id, MessageData* data);
    bool postNewMessageDelayed(ZRID id, MessageData* data, double delay);
    bool postNewMessageOnTime(ZRID id, MessageData* data, double fireTime);

    // The first pending message with id, in posting order. Only the UI thread
    // may use the pointer safely.
    Message* getMessageById(ZRID id);
    const Message* getMessageById(ZRID id) const;
    void deleteMessage(Message* message);
    // The caller holds the queue's mutex.
    void deleteMessageUnsafe(Message* message);
    void deleteMessagesById(ZRID id);
    void deleteAllMessages();

    virtual void onMessageReceived(Message* message) = 0;

    MessageHandlerPrivate* getQueue() const { return queue; }

private:
    friend class MessageHandlerPrivate;

    static bool dropUnqueued(MessageData* data);

    qk::LinkList messages;
    MessageHandlerPrivate* queue;
};

} // namespace zr
