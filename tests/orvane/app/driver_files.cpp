/*
 * Carries requests to a running program through two text files: post numbers a command and puts it
 * in place, and awaitAnswer polls the answer file for the number post used last.
 */
#include "driver_files.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace orvane::e2e {

DriverFiles::DriverFiles(const std::string& folder) : cmd(folder + "/cmd.txt"), resp(folder + "/resp.txt") {}

std::vector<std::string> DriverFiles::env() const {
    return {"ZR2_GUI_DRIVER=1", "ZR2_GUI_CMD_PATH=" + cmd, "ZR2_GUI_RESP_PATH=" + resp};
}

std::string DriverFiles::send(const std::string& command) {
    return post(command) ? awaitAnswer() : std::string();
}

bool DriverFiles::post(const std::string& command) {
    {
        // The inner block closes the stream, so the whole command is on disk under the side name
        // before the owner is changed and the rename shows it.
        std::ofstream out(cmd + ".new");
        out << "#req " + std::to_string(++request) + "\n" << command << "\n";
    }
    if (owner >= 0 && ::chown((cmd + ".new").c_str(), uid_t(owner), gid_t(-1)) != 0) return false;
    return std::rename((cmd + ".new").c_str(), cmd.c_str()) == 0;
}

std::string DriverFiles::awaitAnswer() {
    const std::string header = "#req " + std::to_string(request) + "\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::ifstream in(resp);
        std::stringstream text;
        text << in.rdbuf();
        const std::string answer = text.str();
        // The line break in the header keeps request 1 from matching "#req 12"; an older answer
        // fails here too and the file is read again.
        if (answer.rfind(header, 0) == 0) return answer.substr(header.size());
        if (std::chrono::steady_clock::now() >= end) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace orvane::e2e
