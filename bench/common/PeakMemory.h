#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace tarvonel::bench {

// The resident peak (VmHWM) of one process, in KiB; -1 when it cannot be read. VmHWM belongs to the
// process's current memory image, so unlike ru_maxrss it holds nothing from before its exec.
inline long residentPeakKiB(const std::string& pid = "self")
{
    const std::string path = "/proc/" + pid + "/status";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return -1;
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return peak;
}

inline long residentPeakKiB(pid_t pid)
{
    return residentPeakKiB(std::to_string(pid));
}

// Starts the benchmark's own resident peak again from its present size, so that each measured step
// reports its own peak; false when the kernel refuses.
inline bool resetResidentPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    return ::close(fd) == 0 && written;
}

} // namespace tarvonel::bench
