#pragma once

#include <fstream>
#include <string>
#include <sys/types.h>

namespace zrtest {

// True while the kernel reports the thread `tid` of this process as
// sleeping ('S': waiting for a lock, a condition or a time) rather than
// running; false once it is gone.
inline bool threadSleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t const end = line.rfind(')'); // the name may hold spaces
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

} // namespace zrtest
