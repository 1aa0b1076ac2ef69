// The memory the process can still get, from /proc, its resource limits and
// its control group (version 2).
#include "platform/core/ProcessMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace kiv {

namespace {

// The figure of a "Name: N kB" line of a /proc file, in bytes; -1 when the
// file has no such line.
long long procBytes(const char* file, std::string_view name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
            return std::atoll(line.c_str() + name.size() + 1) * 1024;
    }
    return -1;
}

// A number a control group file holds; -1 for "max" or no file.
long long groupFigure(const std::string& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word) || word.empty() || word[0] < '0' || word[0] > '9') return -1;
    return std::atoll(word.c_str());
}

}  // namespace

std::size_t ProcessMemoryRoom() {
    long long room = procBytes("/proc/meminfo", "MemAvailable");
    if (room < 0) room = static_cast<long long>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    const auto atMost = [&room](long long limit, long long used) {
        if (limit >= 0) room = std::min(room, std::max(0LL, limit - std::max(0LL, used)));
    };
    // The process's own limits, less what it already uses.
    for (const auto& [resource, used] : {std::pair{RLIMIT_AS, "VmSize"}, std::pair{RLIMIT_DATA, "VmData"}}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            atMost(static_cast<long long>(std::min<rlim_t>(limit.rlim_cur, LLONG_MAX)),
                   procBytes("/proc/self/status", used));
    }
    // The control group's (version 2: a line "0::/path").
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        if (line.rfind("0::", 0) != 0) continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        atMost(groupFigure(folder + "/memory.max"), groupFigure(folder + "/memory.current"));
    }
    return static_cast<std::size_t>(std::max(0LL, room));
}

}  // namespace kiv
