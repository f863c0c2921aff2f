/*
 * Runs a Context's event loop on a thread of its own for as long as the object lives. The
 * constructor waits until the Context is built, so Context::current() can be used once it returns.
 */
#include "main_loop_thread.h"

#include <future>

#include "detached/linux/context.h"
#include "x_server.h"

namespace detached::test {

MainLoopThread::MainLoopThread() {
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    thread = std::thread([&ready] {
        Context context(XServer::shared().display(), nullptr);
        ready.set_value();
        context.eventLoop();
    });
    started.wait();
}

MainLoopThread::~MainLoopThread() {
    Context::current()->terminate();
    thread.join();
}

void MainLoopThread::settle() {
    Context* context = Context::current();
    context->mainQueue.sync([context] { context->syncAndPumpXEvents(); });
}

} // namespace detached::test
