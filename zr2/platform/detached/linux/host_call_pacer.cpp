#include "detached/linux/host_call_pacer.h"

#include <chrono>

namespace detached {

int64_t HostCallPacer::now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace detached
