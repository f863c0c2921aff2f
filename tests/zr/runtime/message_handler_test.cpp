/*
 * Checks the message queue through handlers that record what they receive. A posted message lands
 * in the queue of the context its handler is bound to, with or without a fire time, and
 * processMessages() delivers what is due on the calling thread: timed messages by fire time, then
 * immediate ones. Tests steer the timing by setting backend.time. Others check who frees the
 * attached data, what happens when a handler or a context goes away with messages pending, and
 * posting from several threads.
 */
#include "support/runtime_fixture.h"
#include "zr/object/message_data.h"
#include "zr/runtime/message_handler.h"
#include "zr/runtime/message_handler_private.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using zr::Message;
using zr::MessageHandler;
using zr::MessageHandlerPrivate;

namespace {

// Records deliveries as "name:id" and runs an optional reaction.
class Recorder : public MessageHandler {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void onMessageReceived(Message* message) override {
        // Recorded before the reaction runs, so the log shows the order of delivery whatever the
        // reaction posts or deletes.
        log.push_back(name + ":" + std::to_string(message->id));
        if (react) react(message);
    }

    std::string name;
    std::vector<std::string>& log;
    std::function<void(Message*)> react;
};

// Counts its destructions, to check that posted data is always freed.
class CountedData : public zr::MessageData {
public:
    explicit CountedData(int& deaths) : deaths(deaths) {}
    ~CountedData() override { ++deaths; }
    int& deaths;
};

using Log = std::vector<std::string>;

class MessageHandlerTest : public zr::test::RuntimeFixture {
protected:
    MessageHandlerPrivate& queue() { return *MessageHandlerPrivate::current(); }
    Log log;
};

} // namespace

TEST_F(MessageHandlerTest, TimedMessagesGoByFireTimeThenPostingOrderAndBeforeImmediateOnes) {
    Recorder handler("h", log);
    // Posted first but expected last: timed messages that are due go ahead of immediate ones.
    // Messages 2 and 3 share the fire time 1.0 and keep their posting order.
    handler.postNewMessage(9, nullptr);
    handler.postNewMessageOnTime(1, nullptr, 2.0);
    handler.postNewMessageOnTime(2, nullptr, 1.0);
    handler.postNewMessageOnTime(3, nullptr, 1.0);
    backend.time = 5.0;
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:2", "h:3", "h:1", "h:9"}));
}

TEST_F(MessageHandlerTest, NextFrameDelayAndAbsoluteTime) {
    Recorder handler("h", log);
    backend.time = 10.0;
    handler.postNewMessageDelayed(1, nullptr, 0.5); // fires at 10.5
    handler.postNewMessageOnTime(2, nullptr, 9.0);  // already past
    EXPECT_DOUBLE_EQ(queue().getNextMessageFireTime(), 9.0);
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:2"}));
    EXPECT_DOUBLE_EQ(queue().getNextMessageFireTime(), 10.5);
    handler.postNewMessage(3, nullptr);
    // An immediate message makes the next fire time 0.0, ahead of the 10.5 still waiting.
    EXPECT_EQ(queue().getNextMessageFireTime(), 0.0);
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:2", "h:3"}));
    backend.time = 10.5;
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:2", "h:3", "h:1"}));
    EXPECT_EQ(queue().getNextMessageFireTime(), MessageHandlerPrivate::kNothingPending);
}

TEST_F(MessageHandlerTest, ClockIsReadOncePerProcessingCall) {
    Recorder handler("h", log);
    // Depends on the fixture's starting clock lying between 1.0 and 1.5: message 1 is due and
    // message 2 is not. Delivery then moves the clock to 2.0, but the running call keeps its first
    // reading, so message 2 has to wait.
    handler.postNewMessageOnTime(1, nullptr, 1.0);
    handler.postNewMessageOnTime(2, nullptr, 1.5);
    handler.react = [this](Message*) { backend.time = 2.0; }; // the clock moves during delivery
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:1"}));
}

TEST_F(MessageHandlerTest, MessagesPostedDuringDeliveryThatAreDueRunInTheSameCall) {
    Recorder handler("h", log);
    // Each message sets off the next: 1 posts a timed message already due, 2 an immediate one, 3
    // one for a second later. The first three are delivered in the same call and 4 stays queued.
    handler.react = [&](Message* message) {
        if (message->id == 1) handler.postNewMessageOnTime(2, nullptr, 0.5); // due
        if (message->id == 2) handler.postNewMessage(3, nullptr);
        if (message->id == 3) handler.postNewMessageDelayed(4, nullptr, 1.0); // not yet
    };
    handler.postNewMessageOnTime(1, nullptr, 0.5);
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:1", "h:2", "h:3"}));
}

TEST_F(MessageHandlerTest, DeletingByIdTouchesOnlyThisHandler) {
    Recorder first("a", log);
    Recorder second("b", log);
    first.postNewMessage(7, nullptr);
    // Id 7 now stands among both the timed and the immediate messages, and deleteMessagesById()
    // has to clear it from both.
    first.postNewMessageOnTime(7, nullptr, 0.0);
    first.postNewMessage(8, nullptr);
    second.postNewMessage(7, nullptr);
    EXPECT_NE(first.getMessageById(7), nullptr);
    first.deleteMessagesById(7);
    EXPECT_EQ(first.getMessageById(7), nullptr);
    first.deleteMessage(first.getMessageById(8));
    first.deleteMessage(nullptr);
    queue().processMessages();
    EXPECT_EQ(log, (Log{"b:7"}));
}

TEST_F(MessageHandlerTest, HandlerDeletingItsPendingMessagesKeepsTheOneBeingDelivered) {
    int deaths = 0;
    Recorder handler("h", log);
    handler.react = [&](Message* message) {
        // Message 1 is already being delivered, so it has to be out of reach of this call; if it
        // were freed here, the checks below would read dead memory. Its data is freed after
        // delivery and that of message 2 by this call, which makes 2 deaths.
        handler.deleteAllMessages();
        EXPECT_EQ(message->id, 1u);
        EXPECT_NE(message->data, nullptr); // still alive during delivery
    };
    handler.postNewMessage(1, new CountedData(deaths));
    handler.postNewMessage(2, new CountedData(deaths));
    queue().processMessages();
    EXPECT_EQ(log, (Log{"h:1"}));
    EXPECT_EQ(deaths, 2);
}

TEST_F(MessageHandlerTest, DestroyedHandlerNeverReceivesAndItsDataIsFreed) {
    int deaths = 0;
    {
        Recorder handler("gone", log);
        handler.postNewMessage(1, new CountedData(deaths));
        handler.postNewMessageDelayed(2, new CountedData(deaths), 0.1);
    }
    EXPECT_EQ(deaths, 2);
    // Far past the delayed message's 0.1 seconds, so an empty log means the messages are gone, not
    // that they are not yet due.
    backend.time = 100.0;
    queue().processMessages();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(queue().getNextMessageFireTime(), MessageHandlerPrivate::kNothingPending);
}

TEST_F(MessageHandlerTest, HandlersBindToTheCurrentOrTheGivenContext) {
    struct Bound : MessageHandler {
        Bound() = default;
        explicit Bound(zr::Context& c) : MessageHandler(c) {}
        void onMessageReceived(Message*) override {}
    };
    zr::Context* other = zr::ZRSystem::createContext(nullptr);
    ASSERT_NE(other, nullptr);
    {
        Bound onCurrent;
        Bound onOther(*other);
        EXPECT_EQ(onCurrent.getQueue(), &context->messages);
        EXPECT_EQ(onOther.getQueue(), &other->messages);
    }
    zr::ZRSystem::destroyContext(other);
    zr::ZRSystem::setCurrentContext(context);
}

TEST(MessageHandler, BoundWithoutAContextPostsNothingAndFreesTheData) {
    zr::ZRSystem::setCurrentContext(nullptr);
    Log log;
    Recorder orphan("orphan", log);
    EXPECT_EQ(orphan.getQueue(), nullptr);
    int deaths = 0;
    // Posting takes over the data even when it fails: the call returns false and frees it, so the
    // caller must not delete it again.
    EXPECT_FALSE(orphan.postNewMessage(1, new CountedData(deaths)));
    EXPECT_FALSE(orphan.postNewMessageOnTime(2, new CountedData(deaths), 1.0));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(orphan.getMessageById(1), nullptr);
    orphan.deleteMessagesById(1);
}

TEST_F(MessageHandlerTest, HandlerOutlivingItsContextLosesItsMessagesSafely) {
    int deaths = 0;
    zr::Context* other = zr::ZRSystem::createContext(nullptr);
    ASSERT_NE(other, nullptr);
    {
        struct OnOther : MessageHandler {
            explicit OnOther(zr::Context& c) : MessageHandler(c) {}
            void onMessageReceived(Message*) override { ADD_FAILURE() << "delivered after its context"; }
        } handler(*other);
        handler.postNewMessage(1, new CountedData(deaths));
        handler.postNewMessageDelayed(2, new CountedData(deaths), 1.0);
        zr::ZRSystem::destroyContext(other); // its queue frees what was pending
        EXPECT_EQ(deaths, 2);
    } // the handler's own clean-up finds nothing left and leaves the queue alone
    // Makes the fixture's context current before queue() is used, because queue() goes through the
    // current one.
    zr::ZRSystem::setCurrentContext(context);
    queue().processMessages();
    EXPECT_TRUE(log.empty());
}

// Other threads post while the UI thread delivers: nothing is lost, nothing
// arrives twice, each poster's messages arrive in posting order and every
// delivery happens on the UI thread.
class MessageHandlerConcurrent : public MessageHandlerTest {};

TEST_F(MessageHandlerConcurrent, MessagesPostedFromOtherThreadsArriveOnTheUiThreadInOrder) {
    constexpr int kPosters = 3;
    constexpr int kPosts = 300;
    struct Collector : MessageHandler {
        void onMessageReceived(Message* message) override {
            if (std::this_thread::get_id() != ui) ++wrongThread;
            ids.push_back(message->id);
        }
        // Taken when the collector is built on the test thread, which also does the processing.
        // The vector needs no lock as long as deliveries stay on that thread.
        std::thread::id ui = std::this_thread::get_id();
        int wrongThread = 0;
        std::vector<zr::ZRID> ids;
    } collector;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPosts; ++i) {
                // Packs poster and sequence number into one id: poster 2, post 17 gives 2017. This
                // works while kPosts stays at or below 1000.
                const auto id = static_cast<zr::ZRID>(p * 1000 + i);
                if (i % 2 == 0) {
                    collector.postNewMessage(id, nullptr);
                } else {
                    // The timed posts share the fire time 0.5, so their order comes from the
                    // posting order alone.
                    collector.postNewMessageOnTime(id, nullptr, 0.5); // already due
                }
            }
            finished.fetch_add(1);
        });
    }
    while (finished.load() < kPosters)
        queue().processMessages();
    for (std::thread& poster : posters)
        poster.join();
    queue().processMessages();
    EXPECT_EQ(collector.wrongThread, 0);
    ASSERT_EQ(collector.ids.size(), static_cast<size_t>(kPosters * kPosts));
    // Timed and immediate messages are separate lists, so order holds within
    // each kind of one poster.
    std::vector<std::vector<int>> seen(kPosters * 2);
    for (zr::ZRID id : collector.ids) {
        const int p = static_cast<int>(id / 1000);
        const int i = static_cast<int>(id % 1000);
        // Sorts by poster and kind: id 2017 has p = 2 and i = 17, odd and so timed, and goes to
        // list 2 * 2 + 1 = 5. Each of the six lists should then hold 300 / 2 = 150 rising numbers.
        seen[p * 2 + i % 2].push_back(i);
    }
    for (const std::vector<int>& list : seen) {
        EXPECT_EQ(list.size(), static_cast<size_t>(kPosts / 2));
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
}
