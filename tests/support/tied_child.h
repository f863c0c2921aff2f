#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace zr::test {

// Where one of a child's standard streams goes: a descriptor of the test's
// (passed on as it is), else a file (read for the input, written over or
// appended to for the output and errors), else /dev/null.
struct ChildStream {
    int fd = -1;
    std::string path;
    bool append = false;
};

// A program a test starts: `args[0]` looked up in PATH, `env` its whole
// environment ("NAME=value" each).
struct ChildSpec {
    std::vector<std::string> args;
    std::vector<std::string> env;
    ChildStream in, out, err;
    // Reaches the child as descriptor 3 (when not negative); every other
    // descriptor of the test's is closed in the child.
    int passFd = -1;
    // What the child gets when the test process ends, however it ends (a
    // crash, a kill at the runner's time limit): servers get the chance to
    // tidy up, programs are killed.
    int deathSignal = SIGKILL;
    // Runs as that user, without supplementary groups, where both are set.
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
};

// Starts the program so that it never outlives the test process: a test
// that dies leaves no server or peer behind to meet later tests. The
// kernel ties the death signal to the thread that forks, so children are
// forked on a thread of this process that lives as long as it does,
// whichever thread asks (one for each mount namespace its threads are in,
// so that a child sees the files its asker sees). A child whose test
// process died before it could be tied ends at once. The child's id, or
// -1 when it could not start (its files not opened, no fork); an exec that
// fails ends the child with status 127.
pid_t spawnTiedChild(ChildSpec const& spec);

// The test's own environment, with `extra` over it ("NAME=value" set,
// "NAME" alone taken out).
std::vector<std::string> environmentWith(std::vector<std::string> const& extra);

} // namespace zr::test
