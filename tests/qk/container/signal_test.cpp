/*
 * Checks signals that call their connected slots in connection order, above all what happens when
 * slots or the signal itself go away in the middle of an emission. The fixture connects listeners
 * A, B and C, each of which logs its name and the emitted value, so a log such as A1, B1, C1 shows
 * the whole call sequence. A test steers an emission by giving a listener a body that disconnects,
 * destroys or emits again. The final tests cover Function, a copyable holder for a callable.
 */
#include "qk/container/signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A listening object whose slot runs whatever the test puts in `body`.
struct Listener {
    explicit Listener(std::string n, std::vector<std::string>* log) : name(std::move(n)), log(log) {
        // The slot keeps this object's address, so a Listener must not move after construction.
        // The fixture's unique_ptrs keep the address fixed while their vector grows.
        slot.setCallback(this, &Listener::onSignal);
    }
    void onSignal(int value) {
        // Logged before body runs, because body may destroy this listener, and after that no
        // member may be touched.
        log->push_back(name + std::to_string(value));
        if (body) body();
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> body;
    // Declared last, so it is destroyed first, while the other members still exist.
    qk::Slot<int> slot;
};

class SignalFixture : public ::testing::Test {
public:
    // Public because one test calls it again to get fresh listeners for each case.
    void SetUp() override {
        for (const char* n : {"A", "B", "C"}) {
            listeners.push_back(std::make_unique<Listener>(n, &log));
            listeners.back()->slot.connect(signal);
        }
    }
    // Dereferences the stored pointer, so it must not be called once the test has reset that
    // listener.
    Listener& A() { return *listeners[0]; }
    Listener& B() { return *listeners[1]; }
    Listener& C() { return *listeners[2]; }

    std::vector<std::string> log;
    qk::Signal<int> signal;
    // Declared after signal, so the slots go away before the signal they are connected to.
    std::vector<std::unique_ptr<Listener>> listeners;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(SignalFixture, SlotsRunInConnectionOrderAndReconnectingKeepsIt) {
    // A is already connected to this signal; connecting again neither moves it behind C nor makes
    // it run twice.
    A().slot.connect(signal);
    signal.emit(1);
    EXPECT_EQ(log, (Log{"A1", "B1", "C1"}));
}

TEST_F(SignalFixture, DisconnectionDuringEmissionSkipsTheSlot) {
    struct Case { const char* name; std::function<void(SignalFixture&)> arrange; Log expected; };
    // A slot that is already running still logs, so a listener that removes itself appears in the
    // expected log, and the walk goes on to the one after it.
    const Case cases[] = {
        {"A disconnects B", [](SignalFixture& f) { f.A().body = [&f] { f.B().slot.disconnect(); }; },
         {"A1", "C1"}},
        {"A destroys B", [](SignalFixture& f) { f.A().body = [&f] { f.listeners[1].reset(); }; }, {"A1", "C1"}},
        {"B disconnects C, the last", [](SignalFixture& f) { f.B().body = [&f] { f.C().slot.disconnect(); }; },
         {"A1", "B1"}},
        {"B disconnects itself", [](SignalFixture& f) { f.B().body = [&f] { f.B().slot.disconnect(); }; },
         {"A1", "B1", "C1"}},
        {"B destroys itself", [](SignalFixture& f) { f.B().body = [&f] { f.listeners[1].reset(); }; },
         {"A1", "B1", "C1"}},
        {"C destroys itself", [](SignalFixture& f) { f.C().body = [&f] { f.listeners[2].reset(); }; },
         {"A1", "B1", "C1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        log.clear();
        // Destroying the listeners also disconnects their slots, so SetUp starts from an empty
        // signal and a case is not affected by what an earlier one removed.
        listeners.clear();
        SetUp();
        c.arrange(*this);
        signal.emit(1);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(SignalFixture, SlotConnectedDuringEmissionIsReachedUnlessTheLastSlotWasRunning) {
    Listener d("D", &log);
    // D joins the end of the list while B and C are still to come, so the same emission gets to
    // it.
    A().body = [&] { d.slot.connect(signal); };
    signal.emit(1);
    EXPECT_EQ(log, (Log{"A1", "B1", "C1", "D1"}));

    log.clear();
    d.slot.disconnect();
    A().body = nullptr;
    // C is the last slot, so nothing follows it when it starts to run. D, connected at that
    // moment, has to wait for the next emission.
    C().body = [&] { d.slot.connect(signal); };
    signal.emit(2);
    EXPECT_EQ(log, (Log{"A2", "B2", "C2"}));
    log.clear();
    C().body = nullptr;
    signal.emit(3);
    EXPECT_EQ(log, (Log{"A3", "B3", "C3", "D3"}));
}

TEST_F(SignalFixture, DestroyingTheSignalDuringEmissionEndsItSafely) {
    auto* owned = new qk::Signal<int>;
    // A slot has one signal at a time, so this moves all three away from the fixture's signal.
    for (auto& l : listeners) l->slot.connect(*owned);
    A().body = [&] { delete owned; };
    // The signal is gone when A's body returns, so emit must not read it again to look for B.
    owned->emit(1);
    EXPECT_EQ(log, (Log{"A1"}));
    for (auto& l : listeners) EXPECT_FALSE(l->slot.isConnected());
    // The slots kept their callables and can listen again.
    log.clear();
    // Without this, A's next run would delete the signal a second time.
    A().body = nullptr;
    A().slot.connect(signal);
    signal.emit(2);
    // Only A was connected again, so B and C stay silent.
    EXPECT_EQ(log, (Log{"A2"}));
}

TEST_F(SignalFixture, DestroyingTheSignalInANestedEmissionEndsBoth) {
    auto* owned = new qk::Signal<int>;
    for (auto& l : listeners) l->slot.connect(*owned);
    int depth = 0;
    // depth lets only the first run of A emit again. A1 leads to A2 and B2, and B2 deletes the
    // signal. Neither emission may go on after that, so C2, B1 and C1 are missing.
    A().body = [&] {
        if (depth++ == 0) owned->emit(2);
    };
    B().body = [&] { delete owned; };
    owned->emit(1);
    EXPECT_EQ(log, (Log{"A1", "A2", "B2"}));
}

TEST_F(SignalFixture, NestedEmissionRunsInFullThenTheOuterOneContinues) {
    bool nested = false;
    B().body = [&] {
        // The nested emission calls B as well, and without this check B would emit without end.
        if (nested) return;
        nested = true;
        signal.emit(2);
    };
    signal.emit(1);
    EXPECT_EQ(log, (Log{"A1", "B1", "A2", "B2", "C2", "C1"}));
}

TEST_F(SignalFixture, DisconnectionInsideANestedEmissionIsSeenByTheOuterOne) {
    bool nested = false;
    A().body = [&] {
        if (nested) return;
        nested = true;
        signal.emit(2);
    };
    // In the nested emission B removes C before its turn, so there is no C2. The outer emission
    // then runs B, whose second disconnect has nothing left to do, and finds C gone.
    B().body = [&] { C().slot.disconnect(); };
    signal.emit(1);
    EXPECT_EQ(log, (Log{"A1", "A2", "B2", "B1"}));
}

TEST_F(SignalFixture, DestroyedSlotLeavesTheListIntact) {
    listeners[1].reset();
    signal.emit(1);
    EXPECT_EQ(log, (Log{"A1", "C1"}));
    // With B already gone, this removes the first slot and then the last one left, so every
    // position in the list has been emptied once.
    listeners[0].reset();
    listeners[2].reset();
    EXPECT_FALSE(signal.hasSlots());
    signal.emit(2);
    EXPECT_EQ(log, (Log{"A1", "C1"}));
}

TEST(Signal, SlotsOutlivingTheSignalAndSlotsWithoutCallbackAreHarmless) {
    // Has no callback at all; the emission must pass over it and still reach counting.
    qk::Slot<> bare;
    int calls = 0;
    struct Counter {
        int* calls;
        void hit() { ++*calls; }
    } counter{&calls};
    qk::Slot<> counting;
    counting.setCallback(&counter, &Counter::hit);
    {
        // Ends before the two slots do. Its destructor has to clear their link, or their own
        // destructors would follow a dangling pointer.
        qk::Signal<> signal;
        bare.connect(signal);
        counting.connect(signal);
        signal.emit();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_FALSE(bare.isConnected());
    EXPECT_FALSE(counting.isConnected());
    bare.disconnect();  // disconnected already: nothing happens
}

TEST(Signal, SharedOutValueDoesNotStopTheEmission) {
    struct Handler {
        int calls = 0;
        void handle(bool& handled) {
            ++calls;
            handled = true;
        }
    } h1, h2;
    // The argument is a reference, so both handlers see the same variable. The first one setting
    // it to true does not keep the second from being called.
    qk::Signal<bool&> signal;
    qk::Slot<bool&> s1, s2;
    s1.setCallback(&h1, &Handler::handle);
    s2.setCallback(&h2, &Handler::handle);
    s1.connect(signal);
    s2.connect(signal);
    bool handled = false;
    signal.emit(handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(h1.calls + h2.calls, 2);
}

TEST(Signal, ConnectingToAnotherSignalMovesTheSlot) {
    std::vector<std::string> log;
    Listener a("A", &log);
    qk::Signal<int> one, two;
    a.slot.connect(one);
    // Connecting to two takes the slot out of one, so emitting on one logs nothing.
    a.slot.connect(two);
    one.emit(1);
    two.emit(2);
    EXPECT_EQ(log, (Log{"A2"}));
    EXPECT_EQ(a.slot.getSignal(), &two);
}

TEST(Function, CallsCopiesAndReassigns) {
    int base = 10;
    qk::Function<int(int)> add = [base](int x) { return base + x; };
    qk::Function<int(int)> copy = add;
    EXPECT_EQ(add(1), 11);
    EXPECT_EQ(copy(2), 12);
    copy = [](int x) { return x * 3; };
    EXPECT_EQ(copy(2), 6);
    EXPECT_EQ(add(2), 12);  // the copy was independent
    qk::Function<int(int)>& alias = copy;
    copy = alias;           // self-assignment keeps the callable
    EXPECT_EQ(copy(3), 9);
    qk::Function<int(int)> empty;
    // Assigning an empty function drops the old callable. Calling the result then returns 0 for
    // int, where std::function would throw.
    copy = empty;
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy(5), 0);
    qk::Function<void()> nothing;
    nothing();  // empty void function does nothing
}

TEST(Function, ByValueArgumentsAreCopiedForTheCallAndDestroyedAfter) {
    auto token = std::make_shared<int>(1);
    // The count is read inside the call: token and p make 2, and any further copy kept on the way
    // would raise it.
    qk::Function<long(std::shared_ptr<int>)> f = [](std::shared_ptr<int> p) { return p.use_count(); };
    EXPECT_EQ(f(token), 2);  // the caller's copy and the call's own
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Function, AssigningFromAFunctionOwnedByTheOldCallableIsSafe) {
    // The old callable's captures own the value the new one is made from.
    auto inner = std::make_shared<qk::Function<int()>>([] { return 7; });
    qk::Function<int()> outer = [inner] { return (*inner)() + 1; };
    qk::Function<int()> replaced = outer;
    replaced = *inner;  // clone happens before the old callable (and its capture) goes
    // Together with clearing outer, this releases the remaining owners of the original function,
    // so replaced can return 7 only from a clone of its own.
    inner.reset();
    outer = qk::Function<int()>();
    EXPECT_EQ(replaced(), 7);
}
