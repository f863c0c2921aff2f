#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zra {
class PresetLibrary;
}

namespace zra::test {

// Another program over the same preset folder: this test executable run
// again as a process of its own (the peer test below, which does nothing
// unless it was started so), with a library of its own configured as the
// instrument's editor configures it. It reads XDG_DATA_HOME from the
// environment it inherits, so it works on the folder of the test that
// started it.
//
// The script is one command a line; every command appends one line to the
// peer's output file, flushed at once:
//   started                      "started"
//   fav|unfav <key>              marks the preset of that metadata key; "ok" or the reason the write failed
//   tag|untag <key> <tag>        adds (made when new) or takes away a tag
//   field <key> <field> <value>  sets a field (the value runs to the end of the line)
//   write                        writes the metadata file
//   save <bank> <name>           "saved <key>" or "refused <message>"
//   saveover <bank> <name>       the same, over a preset of that name where there is one
//   rename <key> <name>          "ok" or the message
//   remove <key>                 how many were deleted, then the reason for the rest, if any
//   replace <key>                puts another file with the same bytes in place of the preset's, as a tool
//                                other than the library does; "ok" or the reason
//   takein                       scans the folder again, as after a change the watcher reported; "ok"
//   renamebank <bank> <name>     "ok" or the message
//   move|drag <key> <bank>       moves the preset into the bank, as a paste or a drop onto the bank does (move)
//                                or a drop onto the top of its list (drag); how many were placed, then the
//                                message, if any
//   import <path>                "imported <bank>" or "refused <message>", then the message
//   hold <path>                  makes a file (path under the preset folder) and locks it as a save does
//   lockfolder|unlockfolder      takes or gives back the preset folder's lock, as a write does
//   lockasreader                 takes what locks a user who may only read the folder can: "folder locked"
//                                or the reason, then for each of read, write and both the lock file's
//                                open error, "lock file locked" or "lock file busy"
//   ready <name>                 makes the file <sync>/<name>
//   wait <name>                  waits for the file <sync>/<name>
// A <key> or <bank> with blanks is written in double quotes. The peer's
// commands run on a library of this process's (`sync` as the peer's). A
// <key> names the preset the library's list shows under that bank and name
// (a user's pick; the library follows another program's renames and moves
// into its list as it takes them in), then the preset of that key,
// or of the key the library's moves took it to (a row the user saw before
// the list followed a rename).
class LibraryScript {
public:
    LibraryScript(PresetLibrary& lib, std::string sync = {});
    ~LibraryScript();
    LibraryScript(const LibraryScript&) = delete;
    LibraryScript& operator=(const LibraryScript&) = delete;
    // The line the peer would write for the command.
    std::string run(const std::string& line);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A user the peer runs as (the test runs as root).
struct PeerUser {
    uid_t uid;
    gid_t gid;
};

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
