#include "jack_server.h"

#include <gtest/gtest.h>

// Every test of this program runs with a /dev/shm of its own where it can
// (as root, in the process CTest starts for it): its servers, sockets and
// the JACK clients' turn are out of other programs' sight, so the JACK
// tests of other processes of the machine neither hold up its turn nor
// count against its eight servers. Made before any test names a server.
namespace {

class OwnShm : public ::testing::Environment {
public:
    void SetUp() override { zrtest::ownShm(); }
};

[[maybe_unused]] ::testing::Environment* const gOwnShm = ::testing::AddGlobalTestEnvironment(new OwnShm);

} // namespace
