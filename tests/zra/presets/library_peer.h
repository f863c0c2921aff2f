#pragma once

#include "library_script.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace zra::test {

// A user the peer runs as (the test runs as root).
struct PeerUser {
    uid_t uid;
    gid_t gid;
};

// Another program over the same preset folder: this test executable run
// again as a process of its own (the peer test below, which does nothing
// unless it was started so), with a library of its own configured as the
// instrument's editor configures it. It reads XDG_DATA_HOME from the
// environment it inherits, so it works on the folder of the test that
// started it.
//
// The script is one command a line, as LibraryScript runs it; every answer
// is appended to the peer's output file as a line, flushed at once.
class LibraryPeer {
public:
    // Starts the peer, as `user` when given; `sync` is the folder of the
    // ready and wait files.
    LibraryPeer(const std::vector<std::string>& script, const std::string& scratch, const std::string& sync = {},
                const PeerUser* user = nullptr);
    ~LibraryPeer();
    LibraryPeer(const LibraryPeer&) = delete;
    LibraryPeer& operator=(const LibraryPeer&) = delete;

    pid_t pid() const { return pid_; }
    // The lines written so far.
    std::vector<std::string> output() const;
    // Waits (bounded) until the output has at least `lines` lines.
    bool waitForOutput(size_t lines, int timeoutMs = 20000) const;
    // Waits for the end; the exit code, or -1 for a peer that was killed
    // or did not end in time.
    int finish(int timeoutMs = 60000);
    void kill();

private:
    pid_t pid_ = -1;
    std::string out_;
    std::string scriptFile_;
};

} // namespace zra::test
