/*
 * Returns the bundle path held by the ZRA_VST3_BUNDLE macro.
 */
#include "test_host.h"

namespace zra::test {

const char* bundlePath() {
    return ZRA_VST3_BUNDLE;
}

} // namespace zra::test
