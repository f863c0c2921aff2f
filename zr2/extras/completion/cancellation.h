#pragma once

#include <atomic>
#include <memory>

namespace zr {

// A flag shared by one source and its tokens; a worker may poll a token
// while the UI thread cancels.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<std::atomic<bool>> flag) : flag(std::move(flag)) {}
    // A token without a source is never cancelled.
    bool isCancelled() const { return flag != nullptr && flag->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> flag;
};

class CancellationSource {
public:
    void cancel() { flag->store(true, std::memory_order_release); }
    bool isCancelled() const { return flag->load(std::memory_order_acquire); }
    CancellationToken token() const { return CancellationToken(flag); }

private:
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
};

} // namespace zr
