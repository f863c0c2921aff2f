/*
 * Starts a task at once while fewer than maxRunning are out, otherwise parks it until a completion
 * frees a slot.
 */
#include "zr/async/sub_pool.h"

namespace zr::async {

void SubPool::State::dispatch(MoveOnlyFunction<void()>&& task) {
    if (running < maxRunning) {
        handOver(std::move(task));
    } else {
        waiting.push_back(std::move(task));
    }
}

void SubPool::State::onTaskComplete() {
    if (running > 0) --running;
    if (waiting.empty()) return;
    MoveOnlyFunction<void()> next = std::move(waiting.front());
    waiting.pop_front();
    handOver(std::move(next));
}

void SubPool::State::handOver(MoveOnlyFunction<void()>&& task) {
    // Holding self keeps the state alive, so the task's weak reference still locks when it runs.
    MoveOnlyFunction<void()> wrapped([self = shared_from_this(), task = std::move(task)] { task(); });
    if (pool->enqueue(std::move(wrapped))) ++running;
}

} // namespace zr::async
