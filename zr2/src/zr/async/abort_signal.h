#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace zr::async {

// The exception that stands for an abort.
class AbortError : public std::exception {
public:
    explicit AbortError(const char* message) : message(message) {}
    const char* what() const noexcept override { return message; }

private:
    const char* message; // static text
};

// Tells the parties of an operation that it was given up. Any thread may
// abort; listeners always run on the UI thread as microtasks, never inside
// abort or onAbort.
class AbortSignal {
public:
    static constexpr const char* kAbortMessage = "Operation was aborted";

    // A listener added after the abort is scheduled at once.
    void onAbort(std::function<void()> fn);
    // A null reason stores an AbortError; a second abort changes nothing.
    void abort(std::exception_ptr reason = nullptr);

    bool isAborted() const { return aborted.load(std::memory_order_acquire); }
    std::exception_ptr getReason() const;

private:
    std::atomic<bool> aborted{false};
    mutable std::mutex mutex;
    std::vector<std::function<void()>> callbacks;
    std::exception_ptr reason;
};

} // namespace zr::async
