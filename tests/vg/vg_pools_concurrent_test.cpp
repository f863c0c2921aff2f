/*
 * Draws 200 viewports while a second thread hands the vertex and index arrays back, then checks
 * that the pools' counters come out as if one thread had done it. The render callback runs on the
 * drawing thread, notes the array pointers and posts a job; the worker takes jobs in posting order
 * and calls the release functions. Both threads therefore work on one context at the same time.
 * The counters are read only after finish() has joined the worker.
 */
#include "vg_test_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A back end that returns every array from a thread of its own while the
// drawing thread already records the next viewports.
struct AsyncReleaser {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool done = false;
    // Declared last because the thread starts during construction and at once uses the mutex,
    // condition, queue and flag above it.
    std::thread worker{[this] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return done || !work.empty(); });
                // Tests the queue, not the flag: jobs still waiting when done is set are run
                // first, so finish() returns only after the last array went back.
                if (work.empty()) return;
                job = std::move(work.front());
                work.pop_front();
            }
            // Runs outside the lock, so post() on the drawing thread never waits for a release to
            // end.
            job();
        }
    }};

    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            work.push_back(std::move(job));
        }
        wake.notify_one();
    }
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_one();
        worker.join();
    }
};

TEST(VgPoolsConcurrent, ArraysReturnedFromAnotherThreadComeBackToThePools) {
    vg::ContextConfig config;
    config.maxVBVertices = 64; // several vertex buffers per viewport
    vgtest::ContextFixture f(&config);
    // The render callback captures nothing, so it reaches the queue through this static pointer.
    static AsyncReleaser* releaser = nullptr;
    AsyncReleaser async;
    releaser = &async;
    vg::Backend table = f.backend.table();
    table.render = [](void*, vg::Context* ctx) {
        // The pointers are copied now because the job runs later, when the context may already
        // describe another viewport.
        std::vector<void*> arrays;
        for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
            const vg::VertexBuffer& vb = ctx->vertexBuffers[i];
            arrays.insert(arrays.end(), {vb.positions, vb.uvs, vb.colors, vb.floats});
        }
        const uint16_t* indices = ctx->indexBuffers[ctx->currentIndexBuffer].indices;
        releaser->post([ctx, arrays, indices] {
            for (size_t i = 0; i < arrays.size(); i += 4) {
                vg::releaseVertexBufferData_Vec2(ctx, static_cast<float*>(arrays[i]));
                vg::releaseVertexBufferData_Vec2(ctx, static_cast<float*>(arrays[i + 1]));
                vg::releaseVertexBufferData_Uint32(ctx, static_cast<uint32_t*>(arrays[i + 2]));
                vg::releaseVertexBufferData_Float(ctx, static_cast<float*>(arrays[i + 3]));
            }
            vg::releaseIndexBuffer(ctx, indices);
        });
    };
    // Only render is replaced. Nothing is captured any more, so f.end() returns an empty frame
    // here.
    f.ctx->backend = table;
    for (int frame = 0; frame < 200; ++frame) {
        f.begin();
        for (int i = 0; i < 20; ++i) {
            vg::beginPath(f.ctx);
            vg::roundedRect(f.ctx, float(i), 0, 30, 20, 4);
            vg::fillPath(f.ctx, 0xFFFFFFFFu, vg::FillFlags::AntiAliased);
        }
        f.end();
        vg::frame(f.ctx);
    }
    // Joins before the counters are read; a std::thread still joinable when async is destroyed
    // would also terminate the program.
    async.finish();
    // Only the vertex buffer started for the next viewport is still out.
    EXPECT_EQ(f.ctx->pools[0].inUse, 2u);
    EXPECT_EQ(f.ctx->pools[1].inUse, 1u);
    for (uint32_t i = 0; i < f.ctx->numIndexBuffers; ++i) {
        if (i != f.ctx->currentIndexBuffer) {
            EXPECT_EQ(f.ctx->indexBuffers[i].count, 0u);
        }
    }
    // async is destroyed before f, so the context must not keep a callback that posts to it.
    f.ctx->backend = f.backend.table();
}

} // namespace
