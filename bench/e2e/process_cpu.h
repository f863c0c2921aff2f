#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace orvane::e2e {

// CPU seconds (user and system) a running process has used so far, from
// /proc, per thread name ("zr-app", "llvmpipe-0", ...) summed over the
// threads of that name; the "" entry is the whole process. Empty when the
// process is gone. Resolution: the kernel's clock tick.
std::map<std::string, double> cpuSecondsByThread(pid_t pid);
// The same for each thread alone: a name shared by several threads keys the
// first of them (the lowest thread id, so the oldest) and "name-2",
// "name-3", ... the later ones.
std::map<std::string, double> cpuSecondsPerThread(pid_t pid);

// What each name used between two readings, as a share of one core over
// `seconds`, in percent.
std::map<std::string, double> percentOfACore(const std::map<std::string, double>& before,
                                             const std::map<std::string, double>& after, double seconds);

} // namespace orvane::e2e
