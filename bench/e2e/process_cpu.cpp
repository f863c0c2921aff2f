#include "process_cpu.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvane::e2e {

namespace {

// The name and the user plus system ticks of one /proc stat file; the name
// sits in parentheses and may hold spaces, the counters follow the last ')'.
bool readStat(const std::string& path, std::string& name, double& seconds) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line)) return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int k = 3; k <= 13 && rest >> field; ++k) {
    }
    if (!(rest >> utime >> stime)) return false;
    seconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    return true;
}

// The process's own line under "" and each thread's name and seconds, by
// thread id; false when the process is gone.
bool readThreads(pid_t pid, double& whole, std::map<long, std::pair<std::string, double>>& threads) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::string name;
    if (!readStat(base + "/stat", name, whole)) return false;
    DIR* dir = ::opendir((base + "/task").c_str());
    if (dir == nullptr) return true;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        double seconds = 0;
        if (readStat(base + "/task/" + entry->d_name + "/stat", name, seconds))
            threads[std::atol(entry->d_name)] = {name, seconds};
    }
    ::closedir(dir);
    return true;
}

} // namespace

std::map<std::string, double> cpuSecondsByThread(pid_t pid) {
    std::map<std::string, double> out;
    double whole = 0;
    std::map<long, std::pair<std::string, double>> threads;
    if (!readThreads(pid, whole, threads)) return out;
    out[""] = whole;
    for (const auto& [tid, thread] : threads)
        out[thread.first] += thread.second;
    return out;
}

std::map<std::string, double> cpuSecondsPerThread(pid_t pid) {
    std::map<std::string, double> out;
    double whole = 0;
    std::map<long, std::pair<std::string, double>> threads;
    if (!readThreads(pid, whole, threads)) return out;
    out[""] = whole;
    std::map<std::string, int> seen;
    for (const auto& [tid, thread] : threads) {
        const int n = ++seen[thread.first];
        out[n == 1 ? thread.first : thread.first + "-" + std::to_string(n)] = thread.second;
    }
    return out;
}

std::map<std::string, double> percentOfACore(const std::map<std::string, double>& before,
                                             const std::map<std::string, double>& after, double seconds) {
    std::map<std::string, double> out;
    for (const auto& [name, used] : after) {
        const auto earlier = before.find(name);
        out[name] = (used - (earlier != before.end() ? earlier->second : 0.0)) / seconds * 100.0;
    }
    return out;
}

} // namespace orvane::e2e
