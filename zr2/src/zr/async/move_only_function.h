#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zr::async {

template <typename Signature> class MoveOnlyFunction;

// Move-only owner of one callable on the heap: tasks travel through queues as
// a single pointer, and callables that capture move-only state fit in.
template <typename R> class MoveOnlyFunction<R()> {
public:
    MoveOnlyFunction() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, MoveOnlyFunction>>>
    MoveOnlyFunction(F&& callable) : impl(new CallableImpl<std::decay_t<F>>(std::forward<F>(callable))) {}
    MoveOnlyFunction(MoveOnlyFunction&& other) noexcept = default;
    MoveOnlyFunction& operator=(MoveOnlyFunction&& other) noexcept = default;

    explicit operator bool() const { return impl != nullptr; }
    R operator()() const { return impl->invoke(); }

private:
    struct CallableBase {
        virtual ~CallableBase() = default;
        virtual R invoke() const = 0;
    };
    template <typename F> struct CallableImpl final : CallableBase {
        explicit CallableImpl(F&& f) : callable(std::move(f)) {}
        explicit CallableImpl(const F& f) : callable(f) {}
        R invoke() const override { return callable(); }
        mutable F callable;
    };

    std::unique_ptr<CallableBase> impl;
};

} // namespace zr::async
