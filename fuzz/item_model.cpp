// Replays operation sequences on a small tree source and compares safe
// indexes, a selection source, a tree state and the queued top-level changes
// with plain references after every step, while extra viewers detach and
// delete each other inside callbacks. Any disagreement aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/zr/model/model_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    zr::test::ModelCheck check;
    const std::string failure = check.run(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "model check: %s\n", failure.c_str());
        abort();
    }
    return 0;
}
