#pragma once

#include <string>
#include <vector>

namespace orvane::e2e {

// The automation driver's command and answer files of a program under test.
// Commands are written aside and renamed into place, one a file, each headed
// by its request number, and the answer carrying that number is awaited
// (20 s at most).
class DriverFiles {
public:
    // The files "cmd.txt" and "resp.txt" in `folder`.
    explicit DriverFiles(const std::string& folder);

    // The environment that points a program's driver at these files.
    std::vector<std::string> env() const;
    // The answer without its "#req" line; empty when none came.
    std::string send(const std::string& command);
    // send in its two steps, for a reader that comes late: the command file
    // put in place (false when it could not be), then its answer awaited.
    bool post(const std::string& command);
    std::string awaitAnswer();

    std::string cmd, resp;
    int request = 0;
    // The user a program run as someone else takes commands from: its
    // driver runs only its own user's command files. -1: this process's.
    long owner = -1;
};

} // namespace orvane::e2e
