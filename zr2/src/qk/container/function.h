#pragma once

#include <type_traits>
#include <utility>

namespace qk {

namespace function_internal {

// Interface of every stored callable.
template <typename R, typename... Args>
class AbstractFunction {
public:
    virtual R operator()(Args... args) = 0;
    virtual AbstractFunction* clone() const = 0;
    virtual ~AbstractFunction() = default;
};

// One callable type held by value: a lambda with its captures, a function
// pointer, or an object pointer bound to a member function.
template <typename F, typename R, typename... Args>
class ConcreteFunction final : public AbstractFunction<R, Args...> {
public:
    explicit ConcreteFunction(F callable) : callable(std::move(callable)) {}
    R operator()(Args... args) override { return callable(std::forward<Args>(args)...); }
    AbstractFunction<R, Args...>* clone() const override { return new ConcreteFunction(callable); }

private:
    F callable;
};

template <typename T, typename Member, typename R, typename... Args>
struct BoundMember {
    T* object;
    Member member;
    R operator()(Args... args) const { return (object->*member)(std::forward<Args>(args)...); }
};

template <typename R, typename... Args, typename F>
AbstractFunction<R, Args...>* makeFunction(F&& callable) {
    return new ConcreteFunction<std::decay_t<F>, R, Args...>(std::forward<F>(callable));
}

} // namespace function_internal

template <typename Signature>
class Function;

// Owning, copyable function wrapper. Copies clone the stored callable.
// Calling an empty Function does nothing and, for a non-void result,
// returns a value-initialised R.
template <typename R, typename... Args>
class Function<R(Args...)> {
public:
    Function() = default;

    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Function>>>
    Function(F&& callable) : callable(function_internal::makeFunction<R, Args...>(std::forward<F>(callable))) {}

    Function(const Function& other) : callable(other.callable ? other.callable->clone() : nullptr) {}
    Function(Function&& other) noexcept : callable(other.callable) { other.callable = nullptr; }
    ~Function() { delete callable; }

    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Function>>>
    Function& operator=(F&& f) {
        // The new callable exists before the old one goes, so a callable may
        // be assigned from something that the old one's captures own.
        auto* fresh = function_internal::makeFunction<R, Args...>(std::forward<F>(f));
        delete callable;
        callable = fresh;
        return *this;
    }

    Function& operator=(const Function& other) {
        if (this == &other) return *this;
        auto* copy = other.callable ? other.callable->clone() : nullptr;
        delete callable;
        callable = copy;
        return *this;
    }

    Function& operator=(Function&& other) noexcept {
        if (this == &other) return *this;
        delete callable;
        callable = other.callable;
        other.callable = nullptr;
        return *this;
    }

    R operator()(Args... args) const {
        if (callable == nullptr) {
            if constexpr (std::is_void_v<R>) return;
            else return R{};
        }
        return (*callable)(std::forward<Args>(args)...);
    }

    bool isEmpty() const { return callable == nullptr; }
    explicit operator bool() const { return callable != nullptr; }

private:
    function_internal::AbstractFunction<R, Args...>* callable = nullptr;
};

} // namespace qk
