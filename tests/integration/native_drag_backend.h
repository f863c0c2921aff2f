#pragma once

#include "support/fake_backend.h"
#include "zr/platform/backend_i.h"

#include <span>

namespace e2e {

// The framework's clock as the harness has it, and outgoing file drags
// handed to the native layer as a program's backend does.
struct NativeDragBackend : zr::test::FakeBackend {
    NativeDragBackend(zr::test::FakeBackend& clock, zr::BackendI& native) : clock(clock), native(native) {}
    double appGetTime() override { return clock.time; }
    bool appStartFileDrag(std::span<const qk::ImmutableString> paths) override {
        return native.appStartFileDrag(paths);
    }
    zr::test::FakeBackend& clock;
    zr::BackendI& native;
};

} // namespace e2e
