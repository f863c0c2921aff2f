#pragma once

#include "zr/async/event_loop.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace zr::async {

namespace detail {

// then()'s default result type: whatever the function returns.
struct DeduceReturnType {};

template <typename T> struct FulfilledCallback { using type = std::function<void(T)>; };
template <> struct FulfilledCallback<void> { using type = std::function<void()>; };

template <typename F, typename T> struct CallResult { using type = std::invoke_result_t<F, T>; };
template <typename F> struct CallResult<F, void> { using type = std::invoke_result_t<F>; };

} // namespace detail

enum class PromiseStatus : uint32_t { Pending = 0, Fulfilled = 1, Rejected = 2 };

// State shared by a promise and its continuations. It settles at most once,
// either with a value (std::monostate for void) or an exception_ptr. resolve
// and reject may be called from any thread; from a worker they post to the UI
// thread, so only the UI thread ever writes the status. Callbacks are queued
// as UI-thread microtasks rather than run synchronously by resolve/reject.
template <typename T> class PromiseState : public std::enable_shared_from_this<PromiseState<T>> {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using FulfilledFn = typename detail::FulfilledCallback<T>::type;
    using RejectedFn = std::function<void(std::exception_ptr)>;

    void resolve() requires std::is_void_v<T> { settle(Value{}); }
    void resolve(Value value) requires(!std::is_void_v<T>) { settle(std::move(value)); }

    void reject(std::exception_ptr e) {
        if (!EventLoop::isMainThread()) {
            auto self = this->shared_from_this();
            EventLoop::postToMainThread([self, e] { self->reject(e); });
            return;
        }
        std::lock_guard lock(mutex);
        if (status != PromiseStatus::Pending) return;
        status = PromiseStatus::Rejected;
        error_ = e;
        EventLoop& loop = EventLoop::current();
        for (RejectedFn& callback : onRejected)
            loop.queueErrorMicrotask(std::move(callback), e);
        onFulfilled.clear();
        onRejected.clear();
    }

    // Either callback may be empty. Called on the UI thread: a settled state
    // queues the matching callback at once on the calling thread's loop.
    void addCallbacks(FulfilledFn fulfilled, RejectedFn rejected) {
        std::lock_guard lock(mutex);
        if (status == PromiseStatus::Rejected) {
            if (rejected) EventLoop::current().queueErrorMicrotask(std::move(rejected), error_);
        } else if (status == PromiseStatus::Fulfilled) {
            if (fulfilled) EventLoop::current().queueMicrotask(bindValue(std::move(fulfilled)));
        } else {
            if (fulfilled) onFulfilled.push_back(std::move(fulfilled));
            if (rejected) onRejected.push_back(std::move(rejected));
        }
    }

    bool isSettled() const { return state() != static_cast<uint32_t>(PromiseStatus::Pending); }
    bool isFulfilled() const { return state() == static_cast<uint32_t>(PromiseStatus::Fulfilled); }
    bool isRejected() const { return state() == static_cast<uint32_t>(PromiseStatus::Rejected); }
    uint32_t state() const {
        std::lock_guard lock(mutex);
        return static_cast<uint32_t>(status);
    }
    std::exception_ptr error() const {
        std::lock_guard lock(mutex);
        return error_;
    }

private:
    void settle(Value value) {
        if (!EventLoop::isMainThread()) {
            auto self = this->shared_from_this();
            EventLoop::postToMainThread([self, value]() { self->settle(value); });
            return;
        }
        std::lock_guard lock(mutex);
        if (status != PromiseStatus::Pending) return;
        status = PromiseStatus::Fulfilled;
        value_ = std::move(value);
        EventLoop& loop = EventLoop::current();
        for (FulfilledFn& callback : onFulfilled)
            loop.queueMicrotask(bindValue(std::move(callback)));
        onFulfilled.clear();
        onRejected.clear();
    }

    // The caller holds the mutex and the state is fulfilled.
    std::function<void()> bindValue(FulfilledFn callback) const {
        if constexpr (std::is_void_v<T>) {
            return callback;
        } else {
            return [callback = std::move(callback), value = *value_] { callback(value); };
        }
    }

    mutable std::mutex mutex;
    PromiseStatus status = PromiseStatus::Pending;
    std::optional<Value> value_;
    std::exception_ptr error_;
    std::vector<FulfilledFn> onFulfilled;
    std::vector<RejectedFn> onRejected;
};

// A shared handle to a PromiseState. Continuations (then, catchError,
// finally) each return a new promise and run on the UI thread. Dropping every
// handle cancels nothing.
template <typename T = void> class Promise {
public:
    using State = PromiseState<T>;
    using ResolveFn = typename detail::FulfilledCallback<T>::type;
    using RejectFn = std::function<void(std::exception_ptr)>;
    using Executor = std::function<void(ResolveFn, RejectFn)>;

    // Runs the executor at once on the calling thread; what it throws
    // rejects the promise.
    explicit Promise(Executor executor) : state(std::make_shared<State>()) {
        std::shared_ptr<State> target = state;
        ResolveFn resolveFn;
        if constexpr (std::is_void_v<T>) {
            resolveFn = [target] { target->resolve(); };
        } else {
            resolveFn = [target](T value) { target->resolve(std::move(value)); };
        }
        RejectFn rejectFn = [target](std::exception_ptr e) { target->reject(e); };
        if (!executor) {
            target->reject(std::make_exception_ptr(std::bad_function_call()));
            return;
        }
        try {
            executor(resolveFn, rejectFn);
        } catch (...) {
            target->reject(std::current_exception());
        }
    }

    static Promise resolve() requires std::is_void_v<T> {
        return Promise([](ResolveFn resolveFn, RejectFn) { resolveFn(); });
    }
    static Promise reject(std::exception_ptr e) {
        return Promise([e](ResolveFn, RejectFn rejectFn) { rejectFn(e); });
    }

    template <typename R = detail::DeduceReturnType, typename F> auto then(F f) const {
        using Result = std::conditional_t<std::is_same_v<R, detail::DeduceReturnType>,
                                          typename detail::CallResult<F, T>::type, R>;
        using Next = Promise<Result>;
        std::shared_ptr<State> source = state;
        return Next([source, f](typename Next::ResolveFn resolveFn, RejectFn rejectFn) {
            auto onValue = [f, resolveFn, rejectFn](auto... value) {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        f(value...);
                        resolveFn();
                    } else {
                        resolveFn(f(value...));
                    }
                } catch (...) {
                    rejectFn(std::current_exception());
                }
            };
            source->addCallbacks(onValue, [rejectFn](std::exception_ptr e) { rejectFn(e); });
        });
    }

    // Recovers from a rejection: handler(e) runs and the new promise is
    // fulfilled, unless the handler throws.
    Promise<void> catchError(std::function<void(std::exception_ptr)> handler) const {
        std::shared_ptr<State> source = state;
        return Promise<void>([source, handler](std::function<void()> resolveFn, RejectFn rejectFn) {
            source->addCallbacks([resolveFn](auto...) { resolveFn(); },
                                 [handler, resolveFn, rejectFn](std::exception_ptr e) {
                                     try {
                                         handler(e);
                                         resolveFn();
                                     } catch (...) {
                                         rejectFn(std::current_exception());
                                     }
                                 });
        });
    }

    // fn runs on either outcome; the new promise then settles as this one
    // did, unless fn throws (an empty fn counts as throwing).
    Promise finally(std::function<void()> fn) const {
        std::shared_ptr<State> source = state;
        auto holder = std::make_shared<std::function<void()>>(std::move(fn));
        return Promise([source, holder](ResolveFn resolveFn, RejectFn rejectFn) {
            source->addCallbacks(
                [holder, resolveFn, rejectFn](auto... value) {
                    try {
                        (*holder)();
                    } catch (...) {
                        rejectFn(std::current_exception());
                        return;
                    }
                    resolveFn(value...);
                },
                [holder, rejectFn](std::exception_ptr e) {
                    try {
                        (*holder)();
                    } catch (...) {
                        rejectFn(std::current_exception());
                        return;
                    }
                    rejectFn(e);
                });
        });
    }

    const std::shared_ptr<State>& getState() const { return state; }

private:
    std::shared_ptr<State> state;
};

} // namespace zr::async
