#pragma once

#include "support/fake_backend.h"
#include "support/pool_drain.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

namespace zr::test {

// A current UI context over a fake backend whose clock the test moves.
class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessEnv::ms_processEnv.backend = &backend;
        context = ZRSystem::createContext(nullptr);
        ASSERT_NE(context, nullptr);
        ZRSystem::setCurrentContext(context);
    }
    void TearDown() override {
        ZRSystem::destroyContext(context);
        ZRSystem::setCurrentContext(nullptr);
        ProcessEnv::ms_processEnv.backend = nullptr;
        // A pool task may still be waking the loop through the backend.
        drainPool(ZRSystem::getThreadPool());
    }

    FakeBackend backend;
    Context* context = nullptr;
};

} // namespace zr::test
