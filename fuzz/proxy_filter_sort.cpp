// Drives the filter and sort proxy with random input changes, filter texts,
// filter modes and sort columns over a small tree, and after every step
// compares it with the input filtered and sorted by plain rules and with a
// mirror built only from its notifications. Any disagreement aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/zr/model/proxy_check.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

namespace {

// The proxy posts its deferred filter texts through the current context.
zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    if (context == nullptr) std::abort();
    zr::ZRSystem::setCurrentContext(context);
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    if (size > 1024) return 0;
    zr::test::ProxyCheck check;
    if (!check.run(data, size)) {
        std::fprintf(stderr, "proxy check: %s after %s\n", check.error.c_str(), check.log.c_str());
        std::abort();
    }
    return 0;
}
